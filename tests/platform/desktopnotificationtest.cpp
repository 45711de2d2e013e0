// test-labels: unit
#include "platform/desktopnotification.h"

#include <QTest>
#include <QVariantMap>

using namespace Qt::StringLiterals;

// Lets the type travel through a QVariant, which the test table's column and QFETCH need.
Q_DECLARE_METATYPE(DesktopNotification)

// The Notify call every notification of the application goes out as: the application's name, icon
// and desktop entry always, the caller's hints only when it gives them.
class DesktopNotificationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void notifyCall_data()
    {
        QTest::addColumn<DesktopNotification>("notification");
        QTest::addColumn<QVariantMap>("hints");

        DesktopNotification plain;
        plain.summary = u"Add a Task"_s;
        plain.body = u"Added “Buy milk”."_s;
        // With urgency, sound and thread left unset, the desktop entry has to be the only hint: an
        // unset field adds no key, not an empty value.
        QTest::newRow("text only") << plain << QVariantMap{{u"desktop-entry"_s, u"velnor"_s}};

        DesktopNotification reminder = plain;
        // A flat list of pairs, key first and label second. The "default" key stands for a click
        // on the notification itself and has an empty label.
        reminder.actions = {u"DONE"_s, u"Done"_s, u"default"_s, QString()};
        reminder.urgency = DesktopNotification::Urgency::Normal;
        reminder.soundName = u"message-new-instant"_s;
        reminder.thread = u"task-1"_s;
        QTest::newRow("a reminder") << reminder
                                    << QVariantMap{{u"desktop-entry"_s, u"velnor"_s},
                                           {u"urgency"_s, QVariant::fromValue(uchar(1))},
                                           {u"sound-name"_s, u"message-new-instant"_s},
                                           {u"x-velnor-thread"_s, u"task-1"_s}};

        // Copied from plain and not from reminder, so sound and thread stay unset and each hint is
        // shown to depend on its own field.
        DesktopNotification urgent = plain;
        urgent.urgency = DesktopNotification::Urgency::Critical;
        QTest::newRow("urgency only") << urgent
                                      << QVariantMap{{u"desktop-entry"_s, u"velnor"_s},
                                             {u"urgency"_s, QVariant::fromValue(uchar(2))}};
    }

    void notifyCall()
    {
        QFETCH(DesktopNotification, notification);
        QFETCH(QVariantMap, hints);

        // Only builds the message and sends nothing, which is why this test needs no session bus.
        const QDBusMessage call = notification.notifyCall();
        QCOMPARE(call.type(), QDBusMessage::MethodCallMessage);
        QCOMPARE(call.service(), u"org.freedesktop.Notifications"_s);
        QCOMPARE(call.path(), u"/org/freedesktop/Notifications"_s);
        QCOMPARE(call.interface(), u"org.freedesktop.Notifications"_s);
        QCOMPARE(call.member(), u"Notify"_s);
        // The signature of Notify: susssasa{sv}i.
        const QVariantList arguments = call.arguments();
        QCOMPARE(arguments.size(), 8);
        QCOMPARE(arguments.at(0).toString(), u"Velnor"_s);
        // The type is checked besides the value because toUInt() would also convert an int, while
        // the type decides the signature that goes out.
        QCOMPARE(arguments.at(1).typeId(), QMetaType::UInt);
        // In the notification protocol 0 means that no earlier notification is replaced.
        QCOMPARE(arguments.at(1).toUInt(), 0u);
        QCOMPARE(arguments.at(2).toString(), u"velnor"_s);
        QCOMPARE(arguments.at(3).toString(), notification.summary);
        QCOMPARE(arguments.at(4).toString(), notification.body);
        QCOMPARE(arguments.at(5).toStringList(), notification.actions);
        // toStringList() also converts a list of variants, which would go out as another D-Bus
        // type, so the exact type is checked too.
        QCOMPARE(arguments.at(5).typeId(), QMetaType::QStringList);
        const QVariantMap sent = arguments.at(6).toMap();
        // QVariant compares numbers of different types by value: an int 2 would equal the uchar 2
        // here, hence the separate type check that follows.
        QCOMPARE(sent, hints);
        // The urgency goes as a byte, as the notification protocol defines the hint.
        if (sent.contains(u"urgency"_s))
            QCOMPARE(sent.value(u"urgency"_s).typeId(), QMetaType::UChar);
        QCOMPARE(arguments.at(7).typeId(), QMetaType::Int);
        // -1 leaves it to the notification service when the message expires.
        QCOMPARE(arguments.at(7).toInt(), -1);
    }

    void anotherService()
    {
        // An empty notification is enough here: the argument changes the destination, while the
        // path stays the standard one.
        const QDBusMessage call = DesktopNotification{}.notifyCall(u"org.example.Notices"_s);
        QCOMPARE(call.service(), u"org.example.Notices"_s);
        QCOMPARE(call.path(), u"/org/freedesktop/Notifications"_s);
        const QDBusMessage capabilities = DesktopNotification::serviceCall(u"GetCapabilities"_s);
        QCOMPARE(capabilities.member(), u"GetCapabilities"_s);
        QVERIFY(capabilities.arguments().isEmpty());
    }
};

QTEST_GUILESS_MAIN(DesktopNotificationTest)
#include "desktopnotificationtest.moc"
