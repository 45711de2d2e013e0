#include "design/motion.h"

#include "model/environment.h"

#include <QTest>

namespace {
struct Run
{
    qreal overshoot; // beyond the target, as a fraction of the distance
    int settleMs; // from the start until it stays within 1 % of the distance
};

// The motion of a QML SpringAnimation from 0 to 1: the same 16 ms steps as Qt's implementation.
Run simulate(const Motion::Spring& spring)
{
    qreal value = 0;
    qreal velocity = 0;
    qreal overshoot = 0;
    int lastOutside = 0;
    for (int step = 1; step <= 500; ++step) {
        velocity = velocity + spring.spring * (1 - value) - spring.damping * velocity;
        value += velocity * Motion::StepSeconds;
        overshoot = qMax(overshoot, value - 1);
        if (qAbs(1 - value) > 0.01)
            lastOutside = step;
    }
    return {overshoot, (lastOutside + 1) * 16};
}
} // namespace

class MotionTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Environment::Pin> m_pin;

private Q_SLOTS:
    void initTestCase()
    {
        m_pin = std::make_unique<Environment::Pin>(
            QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC), QTimeZone("Europe/Paris"));
    }

    // The converted parameters move like the specified springs: the overshoot of the damping
    // fraction (e^(−πζ/√(1−ζ²))) and the settling time of the response.
    void springsMoveAsSpecified_data()
    {
        QTest::addColumn<qreal>("response");
        QTest::addColumn<qreal>("damping");
        QTest::addColumn<qreal>("overshoot");
        QTest::addColumn<int>("settleMs");
        QTest::newRow("content 0.5/0.85") << 0.5 << 0.85 << 0.0063 << 431;
        QTest::newRow("pressed 0.18/0.85") << 0.18 << 0.85 << 0.0063 << 155;
        QTest::newRow("switch 0.22/0.85") << 0.22 << 0.85 << 0.0063 << 190;
        QTest::newRow("face 0.32/0.55") << 0.32 << 0.55 << 0.126 << 426;
    }

    void springsMoveAsSpecified()
    {
        QFETCH(qreal, response);
        QFETCH(qreal, damping);
        QFETCH(qreal, overshoot);
        QFETCH(int, settleMs);
        const Motion::Spring spring = Motion::fromResponse(response, damping);
        QCOMPARE(spring.settleMs, settleMs);
        // QML clamps damping at 1 and treats larger values as 1.
        QVERIFY(spring.damping > 0 && spring.damping < 1);
        const Run run = simulate(spring);
        QVERIFY2(qAbs(run.overshoot - overshoot) < 0.04, qPrintable(QString::number(run.overshoot)));
        QVERIFY2(
            run.settleMs > settleMs * 0.5 && run.settleMs < settleMs * 1.4, qPrintable(QString::number(run.settleMs)));
    }

    void theNamedSpringsAreTheSpecifiedOnes()
    {
        const Motion motion;
        QCOMPARE(motion.contentSpring(), Motion::fromResponse(0.5, 0.85).spring);
        QCOMPARE(motion.pressDamping(), Motion::fromResponse(0.18, 0.85).damping);
        QCOMPARE(motion.switchSpring(), Motion::fromResponse(0.22, 0.85).spring);
        QCOMPARE(motion.faceDamping(), Motion::fromResponse(0.32, 0.55).damping);
    }
};

QTEST_MAIN(MotionTest)
#include "motiontest.moc"
