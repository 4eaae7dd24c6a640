// Placeholder until start-up lands.
int TovinixMain(int, char*[]) { return 0; }
