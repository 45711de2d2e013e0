/*
 * Checks two static conversions of DesktopAppearance without a bus: the value a settings portal
 * sends and the text of an override, both turned into a Theme::Appearance. A slot ending in _data
 * fills a table, and Qt Test runs the slot of the same name once per row. The two conversions
 * differ in how they refuse: an unusable portal value falls back to Light, while an unusable
 * override gives an empty optional, so it can be told from an explicit "light".
 */
#include "design/desktopappearance.h"

#include "model/environment.h"

#include <QDBusArgument>
#include <QDBusVariant>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(std::optional<Theme::Appearance>)

class DesktopAppearanceTest : public QObject
{
    Q_OBJECT

private:
    // Held as a member so that the pin made in initTestCase outlives that slot and covers the
    // tests after it.
    std::unique_ptr<Environment::Pin> m_pin;

private Q_SLOTS:
    void initTestCase()
    {
        m_pin = std::make_unique<Environment::Pin>(
            QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC), QTimeZone("Europe/Paris"));
    }

    void portalValue_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<Theme::Appearance>("expected");
        // Adds one QDBusVariant layer per call, so wrap(wrap(1u)) has to be opened twice before
        // the number appears.
        const auto wrap = [](const QVariant& inner) { return QVariant::fromValue(QDBusVariant(inner)); };
        QTest::newRow("prefers dark") << QVariant(1u) << Theme::Appearance::Dark;
        QTest::newRow("no preference") << QVariant(0u) << Theme::Appearance::Light;
        QTest::newRow("prefers light") << QVariant(2u) << Theme::Appearance::Light;
        QTest::newRow("an unknown value") << QVariant(7u) << Theme::Appearance::Light;
        QTest::newRow("dark, one variant (SettingChanged)") << wrap(1u) << Theme::Appearance::Dark;
        QTest::newRow("dark, two variants (Read on portal 1.16)") << wrap(wrap(1u)) << Theme::Appearance::Dark;
        QTest::newRow("light, two variants") << wrap(wrap(2u)) << Theme::Appearance::Light;
        QTest::newRow("dark as a signed integer") << wrap(QVariant(1)) << Theme::Appearance::Dark;
        // QVariant would convert both "1" and true to the number 1, so the type has to be checked
        // before the value, or these two rows would come out Dark.
        QTest::newRow("a string is not a preference") << wrap(u"1"_s) << Theme::Appearance::Light;
        QTest::newRow("a boolean is not a preference") << wrap(true) << Theme::Appearance::Light;
        QTest::newRow("nothing") << QVariant() << Theme::Appearance::Light;
    }

    void portalValue()
    {
        QFETCH(QVariant, value);
        QFETCH(Theme::Appearance, expected);
        QCOMPARE(DesktopAppearance::appearanceFromPortal(value), expected);
    }

    void environmentOverride_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<std::optional<Theme::Appearance>>("expected");
        QTest::newRow("dark") << u"dark"_s << std::optional(Theme::Appearance::Dark);
        QTest::newRow("light") << u"light"_s << std::optional(Theme::Appearance::Light);
        // The text is trimmed and its case ignored before it is compared.
        QTest::newRow("any case, spaces") << u" Dark "_s << std::optional(Theme::Appearance::Dark);
        QTest::newRow("unset") << QString() << std::optional<Theme::Appearance>();
        QTest::newRow("something else") << u"sepia"_s << std::optional<Theme::Appearance>();
    }

    void environmentOverride()
    {
        QFETCH(QString, value);
        QFETCH(std::optional<Theme::Appearance>, expected);
        QCOMPARE(DesktopAppearance::appearanceOverride(value), expected);
    }
};

QTEST_MAIN(DesktopAppearanceTest)
#include "desktopappearancetest.moc"
