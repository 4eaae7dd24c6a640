// The 9-point linearization screen: the corners, the edge midpoints and the centre of the 5 x 5
// grid measured, the other 16 grid points interpolated.
#ifndef TOVINIX_CLIENT_CAL9P_H
#define TOVINIX_CLIENT_CAL9P_H

#include "linzscreen.h"

class CLinz9Cal : public CLinzScreen {
public:
    CLinz9Cal(CPort* port, char const* displayName);
    CLinz9Cal();
    ~CLinz9Cal() override;
};

#endif
