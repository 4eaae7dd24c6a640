// The client's side of the rings: it produces into the application-to-daemon ring and
// consumes the daemon-to-application ring. The daemon writes the header; everything read from
// it is bounded, and a ring whose header is out of range moves no bytes at all.
#include "CPort.h"

namespace {

struct Indices {
    int32_t read;
    int32_t write;
};

// Each index is read once: the other side may move it at any moment.
bool LoadIndices(tagPortFIFO* fifo, Indices* out) {
    if (!fifo) return false;
    if (__atomic_load_n(&fifo->Size, __ATOMIC_RELAXED) != kFifoDataSize) return false;
    out->read = __atomic_load_n(&fifo->ReadIndex, __ATOMIC_ACQUIRE);
    out->write = __atomic_load_n(&fifo->WriteIndex, __ATOMIC_ACQUIRE);
    return out->read >= 0 && out->read < kFifoDataSize && out->write >= 0 && out->write < kFifoDataSize;
}

int32_t Advance(int32_t index) { return index + 1 == kFifoDataSize ? 0 : index + 1; }

int FreeBytes(const Indices& at) { return (at.read - at.write - 1 + kFifoDataSize) % kFifoDataSize; }

}  // namespace

int IsFifoEmpty(tagPortFIFO* fifo) {
    Indices at;
    return !LoadIndices(fifo, &at) || at.read == at.write;
}

int IsFifoFull(tagPortFIFO* fifo) {
    Indices at;
    return !LoadIndices(fifo, &at) || Advance(at.write) == at.read;
}

int WriteFifo(tagPortFIFO* fifo, char byte) {
    Indices at;
    if (!LoadIndices(fifo, &at) || Advance(at.write) == at.read) return 0;
    fifo->Data[at.write] = static_cast<uint8_t>(byte);
    __atomic_store_n(&fifo->WriteIndex, Advance(at.write), __ATOMIC_RELEASE);
    return 1;
}

int ReadFifo(tagPortFIFO* fifo, char* byte) {
    Indices at;
    if (!LoadIndices(fifo, &at) || at.read == at.write) return 0;
    *byte = static_cast<char>(fifo->Data[at.read]);
    __atomic_store_n(&fifo->ReadIndex, Advance(at.read), __ATOMIC_RELEASE);
    return 1;
}

int WrtieFifoBuffer(tagPortFIFO* fifo, char* data, int length) {
    Indices at;
    if (length <= 0 || !LoadIndices(fifo, &at) || FreeBytes(at) < length) return 0;
    int32_t write = at.write;
    for (int i = 0; i < length; ++i) {
        fifo->Data[write] = static_cast<uint8_t>(data[i]);
        write = Advance(write);
    }
    // One store publishes the whole packet: the daemon never sees part of it.
    __atomic_store_n(&fifo->WriteIndex, write, __ATOMIC_RELEASE);
    return length;
}

int ReadFifoBuffer(tagPortFIFO* fifo, char* data, int count) {
    int taken = 0;
    while (taken < count && ReadFifo(fifo, data + taken)) ++taken;
    return taken;
}

int PurgeFifoBuffer(tagPortFIFO* fifo, int count) {
    char byte;
    for (int taken = 0; taken < count; ++taken) {
        if (!ReadFifo(fifo, &byte)) return 1;
    }
    return 0;
}
