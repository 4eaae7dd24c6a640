// The labelled number editor of the settings tabs.
#include <QHBoxLayout>
#include <QLCDNumber>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "ctouch.h"
#include "frame.h"

namespace {

// Lets a user edit one whole number with a slider, a read-out and two step buttons. The slider
// holds the value: the buttons and setValue go through it, and its valueChanged signal refreshes
// the read-out and raises ChangeValue for the owner. The mode given at construction picks button
// steps of 1, or steps of 100 with a read-out in tens. Owners call setRange before relying on the
// buttons, since stepping compares with the bounds kept there.
constexpr int kLowest = 0;
// The read-out is built with four digits, so 9999 is the largest value it can show.
constexpr int kHighest = 9999;
constexpr int kHundred = 100;

}  // namespace

LCDRange::LCDRange(const QString& text, int mode, QWidget* parent) : QWidget(parent) {
    QLabel* caption = new QLabel(text);
    caption->setFixedSize(110, 20);

    m_pLCD = new QLCDNumber(4);
    m_pLCD->setFixedSize(100, 20);
    m_pLCD->setSegmentStyle(QLCDNumber::Flat);

    m_pSlider = new QSlider(Qt::Horizontal);
    m_pSlider->setRange(kLowest, kHighest);
    m_pSlider->setValue(0);

    QPushButton* smaller = new QPushButton(tr("Smaller"));
    smaller->setFixedSize(70, 25);
    QPushButton* larger = new QPushButton(tr("Larger"));
    larger->setFixedSize(70, 25);

    if (mode == 0) {
        connect(m_pSlider, &QSlider::valueChanged, m_pLCD, qOverload<int>(&QLCDNumber::display));
        connect(m_pSlider, &QSlider::valueChanged, this, &LCDRange::emitChangeValue);
        connect(smaller, &QPushButton::clicked, this, &LCDRange::decValue);
        connect(larger, &QPushButton::clicked, this, &LCDRange::incValue);
    } else {
        connect(m_pSlider, &QSlider::valueChanged, this, &LCDRange::myDisplay);
        connect(smaller, &QPushButton::clicked, this, &LCDRange::decHundred);
        connect(larger, &QPushButton::clicked, this, &LCDRange::incHundred);
    }

    QHBoxLayout* top = new QHBoxLayout;
    top->addWidget(caption);
    top->addWidget(m_pLCD);
    top->addSpacing(100);
    QHBoxLayout* bottom = new QHBoxLayout;
    bottom->addWidget(smaller);
    bottom->addWidget(m_pSlider);
    bottom->addWidget(larger);
    QVBoxLayout* column = new QVBoxLayout;
    // The fixed caption, read-out and spacing take the whole width of a group's row: margins
    // of the widget's own would push them over each other.
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(top);
    column->addLayout(bottom);
    // Installing the layout makes this widget the parent of the widgets above, which were created
    // without one.
    setLayout(column);
    setFocusProxy(m_pSlider);
}

int LCDRange::value() const { return m_pSlider->value(); }

void LCDRange::setValue(int value) { m_pSlider->setValue(value); }

void LCDRange::setSingleStep(int step) { m_pSlider->setSingleStep(step); }

void LCDRange::setPageStep(int step) { m_pSlider->setPageStep(step); }

void LCDRange::setRange(int minValue, int maxValue) {
    // A refused range leaves the old bounds and the slider untouched; equal bounds are accepted.
    if (maxValue > kHighest || minValue < kLowest || minValue > maxValue) {
        QMessageBox::warning(this, tr("Warning!"), tr("\nsetRange is failure."), QMessageBox::Ok);
        return;
    }
    m_Minimum = minValue;
    m_Maximum = maxValue;
    m_pSlider->setRange(minValue, maxValue);
}

// The slider clamps a step that overshoots a bound.
void LCDRange::StepBy(int delta) {
    const int now = m_pSlider->value();
    // At a bound nothing is set or signalled. In a range of 50 to 500, a step of 100 from 450 asks
    // for 550 and lands on 500; the next one returns here.
    if ((delta < 0 && now <= m_Minimum) || (delta > 0 && now >= m_Maximum)) return;
    m_pSlider->setValue(now + delta);
    emit ChangeValue();
}

void LCDRange::decValue() { StepBy(-1); }

void LCDRange::incValue() { StepBy(1); }

void LCDRange::decHundred() { StepBy(-kHundred); }

void LCDRange::incHundred() { StepBy(kHundred); }

void LCDRange::myDisplay(int value) {
    // Integer division drops the last digit: 1234 is shown as 1230, while value() still returns
    // 1234.
    m_pLCD->display(value / 10 * 10);
    emit ChangeValue();
}

void LCDRange::emitChangeValue() { emit ChangeValue(); }
