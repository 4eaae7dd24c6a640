// The 25-point linearization screen: every point of the 5 x 5 grid measured.
#ifndef TOVINIX_CLIENT_CAL25P_H
#define TOVINIX_CLIENT_CAL25P_H

#include "linzscreen.h"

class CLinz25Cal : public CLinzScreen {
public:
    CLinz25Cal(CPort* port, char const* displayName);
    CLinz25Cal();
    ~CLinz25Cal() override;
};

#endif
