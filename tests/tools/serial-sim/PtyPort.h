// The pty that stands in for a serial port: the simulator holds the master and one slave
// descriptor of its own (so the line stays up while the host program closes and reopens
// the slave); the rate the host program set is read from the master.
#ifndef TOVINIX_TOOLS_PTYPORT_H
#define TOVINIX_TOOLS_PTYPORT_H

#include <mutex>
#include <string>

#include "Hex.h"

class PtyPort {
public:
    ~PtyPort();
    bool Open(std::string& error);
    // Symlink at path to the slave; an existing symlink there is replaced, anything else
    // is left alone (error).
    bool Link(const std::string& path, std::string& error);
    const std::string& SlavePath() const { return m_SlavePath; }
    int MasterFd() const { return m_Master; }
    long Baud() const;  // the line's current rate in bits per second, -1 when unknown
    bool Send(const Bytes& bytes, std::string& error);

private:
    int m_Master = -1;
    int m_Slave = -1;
    std::string m_SlavePath;
    std::string m_Link;
    std::mutex m_WriteLock;
};

#endif
