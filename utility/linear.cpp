// The linearization view: the measured grid drawn over the ideal one.
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QPoint>

#include "CPort.h"
#include "FrontDebug.h"
#include "frame.h"

namespace {

// The drawing does not scale with the widget: this size must match the fixed size the Tool tab
// gives the view.
constexpr int kViewWidth = 330;
constexpr int kViewHeight = 140;
constexpr int kUnits = 2048;
// The controller coordinates of the five grid lines on each axis.
constexpr int kGrid[kLinzGrid] = {102, 512, 1024, 1535, 1945};

// Scales controller coordinates to pixels and turns y over, because widget pixels count downwards.
// The centre (1024, 1024) becomes (165, 70), and (102, 102) becomes (16, 134), near the bottom
// left.
QPoint ToPixel(int x, int y) {
    const int px = static_cast<int>(x * static_cast<double>(kViewWidth) / kUnits);
    const int py = kViewHeight - static_cast<int>(y * static_cast<double>(kViewHeight) / kUnits);
    return QPoint(px, py);
}

}  // namespace

Linear::Linear(QWidget* parent) : QWidget(parent) {
    setBackgroundRole(QPalette::Shadow);
    setAutoFillBackground(true);
}

// A null port only detaches the view; the last curve stays and can still be painted.
void Linear::GetPort(CPort* pPort) {
    m_pPort = pPort;
    if (pPort) UpdateCurve();
}

// A failed read keeps what the buffer held (blocks read before the failure are replaced).
void Linear::UpdateCurve() {
    if (m_pPort) m_pPort->GetDaemonEEPROM(m_EEPROM);
    for (int k = 0; k < kLinzPoints; ++k) {
        const uint16_t word = m_EEPROM[eeprom::LinzFirst + k];
        // The stored order of the points differs from the order in memory: the entry is translated
        // here so that drawGrid() can read it as x * kLinzGrid + y.
        tagLinzDelta& delta = m_Delta[eeprom::LinzEntryOfGridPoint(k)];
        // Each word packs two signed bytes, x in the low one and y in the high one: 0xFE03 gives
        // DX = 3 and DY = -2. Without the signed casts, negative offsets would come out as large
        // positive ones.
        delta.DX = static_cast<int8_t>(word & 0xFF);
        delta.DY = static_cast<int8_t>(word >> 8);
    }
}

void Linear::drawGrid(QPainter* paint, BOOL bDefault) {
    QPen pen(bDefault ? Qt::white : Qt::yellow, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    paint->setPen(pen);
    if (!bDefault) {
        FRONTLOG(DBG_UTILITY, "<Linear> drawGrid() is called. iWidth = %3d, iHeigth = %3d", kViewWidth, kViewHeight);
    }
    QPoint points[kLinzGrid][kLinzGrid];  // [x index][y index]
    for (int x = 0; x < kLinzGrid; ++x) {
        for (int y = 0; y < kLinzGrid; ++y) {
            int cx = kGrid[x], cy = kGrid[y];
            if (!bDefault) {
                const tagLinzDelta& delta = m_Delta[x * kLinzGrid + y];
                cx += delta.DX;
                cy += delta.DY;
            }
            points[x][y] = ToPixel(cx, cy);
            if (!bDefault) FRONTLOG(DBG_UTILITY, "<Linear> iCx = %3d, iCy = %3d", points[x][y].x(), points[x][y].y());
        }
    }
    for (int y = 0; y < kLinzGrid; ++y) {
        QPoint row[kLinzGrid];
        // The points lie in memory by x, so a line of equal y has to be gathered first; a line of
        // equal x can be passed on directly below.
        for (int x = 0; x < kLinzGrid; ++x) row[x] = points[x][y];
        paint->drawPolyline(row, kLinzGrid);
    }
    for (int x = 0; x < kLinzGrid; ++x) paint->drawPolyline(points[x], kLinzGrid);
}

void Linear::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_pPainter = &painter;
    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    painter.drawRect(0, 0, kViewWidth - 1, kViewHeight - 1);
    drawGrid(&painter, 1);
    // Drawn second so that the measured grid covers the ideal one: where the deltas are zero only
    // yellow is seen.
    drawGrid(&painter, 0);
    // The painter lives on this function's stack, so the member must not outlast it.
    m_pPainter = nullptr;
}
