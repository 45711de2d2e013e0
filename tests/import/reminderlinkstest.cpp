// test-labels: integration
#include "import/core/remindersimport.h"
#include "model/environment.h"
#include "store/storetesting.h"

#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace StoreTesting;

// The link of an imported reminder is sent to the server for its card only when it is a web
// address: a reminder's URL may name a file on this computer or anything else.
class ReminderLinksTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC), QTimeZone("Europe/Paris")};

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void onlyWebAddressesAreUnfurled()
    {
        Container container;
        ServerProcess server;
        QVERIFY2(server.launch(), qPrintable(server.errorText()));
        const Account account = signIn(server, u"ana@example.com"_s);
        QVERIFY(!account.token.isEmpty());
        container.setToken(account.token);
        AppGroup::setServerURL(server.baseUrl());
        RecordingNetwork network;
        Effects effects;
        Store store(effects.options());
        store.setMe(account.me);

        QList<RemindersImport::Item> items;
        const QStringList urls{u"file:///etc/passwd"_s, u"FILE:///home/ana/.ssh/id_ed25519"_s, u"smb://nas/share"_s,
            u"javascript:alert(1)"_s, u"mailto:ana@example.com"_s, u"https:///no-host"_s,
            // Last, and the only one sent: once its card is in, every other had its turn.
            u"https://example.com/the-post"_s};
        for (qsizetype i = 0; i < urls.size(); ++i) {
            RemindersImport::Item item;
            item.id = u"r%1"_s.arg(i);
            item.listId = u"work"_s;
            item.title = u"Item %1"_s.arg(i);
            item.url = urls.at(i);
            items.append(item);
        }
        QCOMPARE(RemindersImport::importItems(items, {}, store).count, urls.size());

        // The link's address, empty while the task has no card.
        auto linkOf = [&store](const QString& title) {
            for (const TaskItem& task : store.tasks()) {
                if (task.title == title && task.link)
                    return task.link->url;
            }
            return QString();
        };
        QTRY_COMPARE(linkOf(u"Item %1"_s.arg(urls.size() - 1)), u"https://example.com/the-post"_s);
        const auto sent = network.matching("POST", u"api/unfurl"_s);
        QCOMPARE(sent.size(), 1);
        for (qsizetype i = 0; i + 1 < urls.size(); ++i)
            QVERIFY2(linkOf(u"Item %1"_s.arg(i)).isEmpty(), qPrintable(urls.at(i)));
    }
};

QTEST_GUILESS_MAIN(ReminderLinksTest)
#include "reminderlinkstest.moc"
