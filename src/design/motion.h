#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

/// The springs of the interface, as parameters of QML's SpringAnimation, plus how long each takes
/// to settle (for colour fades that travel with a spring). Exposed to QML as `Motion`.
class Motion : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    /// Choosing a list, showing the calendar, bulk actions, drops, completion from a row,
    /// segmented pickers: response 0.5 s, damping fraction 0.85.
    Q_PROPERTY(qreal contentSpring READ contentSpring CONSTANT)
    Q_PROPERTY(qreal contentDamping READ contentDamping CONSTANT)
    Q_PROPERTY(int contentSettle READ contentSettle CONSTANT)
    /// Pressed feedback: response 0.18 s, damping fraction 0.85.
    Q_PROPERTY(qreal pressSpring READ pressSpring CONSTANT)
    Q_PROPERTY(qreal pressDamping READ pressDamping CONSTANT)
    Q_PROPERTY(int pressSettle READ pressSettle CONSTANT)
    /// Switches: response 0.22 s, damping fraction 0.85.
    Q_PROPERTY(qreal switchSpring READ switchSpring CONSTANT)
    Q_PROPERTY(qreal switchDamping READ switchDamping CONSTANT)
    Q_PROPERTY(int switchSettle READ switchSettle CONSTANT)
    /// The completion circle's face: response 0.32 s, damping fraction 0.55.
    Q_PROPERTY(qreal faceSpring READ faceSpring CONSTANT)
    Q_PROPERTY(qreal faceDamping READ faceDamping CONSTANT)
    Q_PROPERTY(int faceSettle READ faceSettle CONSTANT)

public:
    /// One SpringAnimation step is 16 ms: velocity += spring·Δ − damping·velocity, then
    /// value += velocity·0.016. That is a unit-mass oscillator with stiffness spring/0.016 and
    /// friction damping/0.016, so a spring of response r and damping fraction ζ (natural frequency
    /// ω = 2π/r, stiffness ω², friction 2ζω) becomes spring = ω²·0.016 and damping = 2ζω·0.016.
    struct Spring
    {
        qreal spring;
        qreal damping;
        /// Milliseconds until the motion stays within 1 % of its distance (e^(−ζωt) = 0.01).
        int settleMs;
    };

    static constexpr qreal StepSeconds = 0.016;

    static Spring fromResponse(qreal response, qreal dampingFraction);

    static Spring content() { return fromResponse(0.5, 0.85); }
    static Spring press() { return fromResponse(0.18, 0.85); }
    static Spring toggle() { return fromResponse(0.22, 0.85); }
    static Spring face() { return fromResponse(0.32, 0.55); }

    explicit Motion(QObject* parent = nullptr);

    qreal contentSpring() const { return content().spring; }
    qreal contentDamping() const { return content().damping; }
    int contentSettle() const { return content().settleMs; }
    qreal pressSpring() const { return press().spring; }
    qreal pressDamping() const { return press().damping; }
    int pressSettle() const { return press().settleMs; }
    qreal switchSpring() const { return toggle().spring; }
    qreal switchDamping() const { return toggle().damping; }
    int switchSettle() const { return toggle().settleMs; }
    qreal faceSpring() const { return face().spring; }
    qreal faceDamping() const { return face().damping; }
    int faceSettle() const { return face().settleMs; }
};
