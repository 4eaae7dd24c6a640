// Tovinix: the touch daemon.
int TovinixMain(int argc, char* argv[]);

int main(int argc, char* argv[]) { return TovinixMain(argc, argv); }
