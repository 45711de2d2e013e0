// test-labels: unit
#include "lists/core/taskmenu.h"

#include "../store/storetesting.h"
#include "lists/core/swipeactions.h"
#include "lists/core/taskactions.h"
#include "model/environment.h"
#include "platform/urlopener.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace StoreTesting;

namespace {

// A Friday, 20:00 in Paris.
const QDateTime pinnedNow(QDate(2025, 3, 14), QTime(19, 0), Qt::UTC);

// Titles, with "--" for a separator and "*" before a checked option; submenus as "Title[a|b]".
QString outline(const QList<ActionItem>& items)
{
    // A submenu is written by a recursive call on its children, so one string shows order, nesting
    // and check marks together. Ids and the destructive flag are not written, so a comparison of
    // outlines says nothing about them.
    QStringList parts;
    for (const ActionItem& item : items) {
        switch (item.kind) {
        case ActionItem::Kind::Separator:
            parts.append(u"--"_s);
            break;
        case ActionItem::Kind::Submenu:
            parts.append(item.title + u"["_s + outline(item.children) + u"]"_s);
            break;
        // Only options show their check mark; a checked item of another kind would look the same
        // as an unchecked one.
        case ActionItem::Kind::Option:
            parts.append((item.checked ? u"*"_s : QString()) + item.title);
            break;
        // Actions and section titles are written alike, so the outline does not tell them apart.
        case ActionItem::Kind::Action:
        case ActionItem::Kind::Section:
            parts.append(item.title);
            break;
        }
    }
    return parts.join(u"|"_s);
}

// The task "t-1" with `overrides`; a link needs only its "url" here. Addresses are written with
// "\/" for "/": moc takes a "//" inside a raw string for a comment and then misses the test class.
TaskItem taskWith(QByteArray overrides)
{
    // Fills in the other link fields, so {"link": {"url": "x"}} gets an empty title, site name and
    // summary and the kind "article". The match is literal: "url" must come first in its object,
    // with one space after the colon. An origin's "url" follows other keys and is left alone.
    overrides.replace(R"({"url": )", R"({"title": "", "siteName": "", "summary": "", "kind": "article", "url": )");
    return budgetTask(overrides);
}

// The state of a task without a tag; rows with a tag spell out their own submenu.
const QString tag = u"Tag[*No tag|Work|Personal]"_s;
// The titles do not depend on the hour: at the pinned 20:00 the menu still offers "Tonight (7
// PM)". What that means once seven has passed is checked by run().
const QString remind = u"Remind me[In 3 hours|Tonight (7 PM)|Tomorrow morning (9 AM)|Next Monday (9 AM)]"_s;
const QString deadline = u"Deadline[Today|Tomorrow|This Friday|Next Monday]"_s;

} // namespace

// The clock pin is a member, so it is in place before the first test function runs and lasts as
// long as the test object. The expected dates rely on it.
class TaskMenuTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{pinnedNow, QTimeZone("Europe/Paris")};

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The items by role, assistants, link, origin and dates: what does not apply is absent.
    void items_data()
    {
        QTest::addColumn<QByteArray>("task");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("assistants");
        QTest::addColumn<QString>("expected");

        // Everything up to the last separator for a task without tag, flag, dates or link. It ends
        // in "|", so a row only appends its closing items.
        const QString plain = tag + u"|Flag|--|Move to Today|"_s + remind + u"|"_s + deadline + u"|--|"_s;
        // Members are passed in here, yet no Delegate submenu appears: the role decides, not only
        // the presence of assistants.
        QTest::newRow("assistant: no delegate, delete stays")
            << QByteArray("{}") << u"assistant"_s << true << plain + u"Delete"_s;
        QTest::newRow("owner without assistants") << QByteArray("{}") << u"owner"_s << false << plain + u"Delete"_s;
        QTest::newRow("owner with assistants: Nobody first, and marked")
            << QByteArray("{}") << u"owner"_s << true << plain + u"Delegate[*Nobody|Bea|Zoe]|Delete"_s;
        // The assignee is matched by id: u-2 is Zoe in the member list that items() builds.
        QTest::newRow("delegated: the assignee marked") << QByteArray(R"({"assigneeId": "u-2"})") << u"owner"_s << true
                                                        << plain + u"Delegate[Nobody|Bea|*Zoe]|Delete"_s;
        // An unknown assignee still counts as one, so Nobody must not be marked either.
        QTest::newRow("delegated to someone not listed: nothing marked") << QByteArray(
            R"({"assigneeId": "u-9"})") << u"owner"_s << true << plain + u"Delegate[Nobody|Bea|Zoe]|Delete"_s;
        // chopped(1) takes the closing "]" off the shared submenu text, so that the remove entry
        // can be added as its last child before the bracket is closed again.
        QTest::newRow("flagged, tagged, with reminder and deadline")
            << QByteArray(R"({"important": true, "area": "perso", "remindAt": "2025-03-20T08:00:00.000Z",
                   "dueDate": "2025-03-21"})")
            << u"assistant"_s << false
            << u"Tag[No tag|Work|*Personal]|Unflag|--|Move to Today|"_s + remind.chopped(1) + u"|Remove reminder]|"_s
                + deadline.chopped(1) + u"|Remove deadline]|--|Delete"_s;
        // A link adds two entries in different places: Read later just before the reminders, and
        // Open link just before Delete.
        QTest::newRow("web link: read later and open link")
            << QByteArray(R"({"link": {"url": "https:\/\/example.com/a"}})") << u"assistant"_s << false
            << tag + u"|Flag|--|Move to Today|Read later|"_s + remind + u"|"_s + deadline + u"|--|Open link|Delete"_s;
        QTest::newRow("read later: move to tasks")
            << QByteArray(R"({"link": {"url": "https:\/\/example.com/a"}, "readLater": true})") << u"assistant"_s
            << false
            << tag + u"|Flag|--|Move to Today|Move to tasks|"_s + remind + u"|"_s + deadline
                + u"|--|Open link|Delete"_s;
        // Having a link is enough for Read later, but Open link also needs an address that can be
        // opened on the web, which a file address is not.
        QTest::newRow("link that is no web address: no open link")
            << QByteArray(R"({"link": {"url": "file:\/\/\/etc\/passwd"}})") << u"assistant"_s << false
            << tag + u"|Flag|--|Move to Today|Read later|"_s + remind + u"|"_s + deadline + u"|--|Delete"_s;
        // The origin takes Read later away although the link is a web address; Open link stays.
        QTest::newRow("link with an origin: no read later")
            << QByteArray(R"({"link": {"url": "https:\/\/mail.example.com/m"}, "origin": {"provider": "gmail",
                   "account": "a@example.com", "externalId": "m1", "url": "https:\/\/mail.example.com/m",
                   "from": "Ann", "date": "2025-03-13T08:00:00Z"}})")
            << u"assistant"_s << false << plain + u"Open link|Delete"_s;
    }

    void items()
    {
        QFETCH(QByteArray, task);
        QFETCH(QString, role);
        QFETCH(bool, assistants);
        QFETCH(QString, expected);
        // Without assistants the member list is empty, which is what removes Delegate for an
        // owner.
        const QList<Member> members = assistants
            ? QList<Member>{memberNamed(u"u-3"_s, u"Bea"_s), memberNamed(u"u-2"_s, u"Zoe"_s)}
            : QList<Member>{};
        QCOMPARE(outline(TaskMenu::items(taskWith(task), userWithRole(role), members)), expected);
    }

    // Each item runs one store operation on the task, with the dates of the moment of the click.
    void run_data()
    {
        QTest::addColumn<QByteArray>("task");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("patch");

        // The number picks the reminder counting from zero, so 1 is "Tonight" and not "In 3
        // hours". At 20:00 today's 19:00 has passed, so it moves to 15 March, 19:00 in Paris,
        // which is 18:00 UTC.
        QTest::newRow("tonight at 20:00 is tomorrow 19:00")
            << QByteArray("{}") << u"remind:1"_s << QByteArray(R"({"remindAt": "2025-03-15T18:00:00.000Z"})");
        QTest::newRow("flag") << QByteArray("{}") << u"flag"_s << QByteArray(R"({"important": true})");
        QTest::newRow("unflag") << QByteArray(R"({"important": true})") << u"flag"_s
                                << QByteArray(R"({"important": false})");
        // A task without the field counts as not saved for reading, so the toggle sends true.
        QTest::newRow("read later from missing") << QByteArray(R"({"link": {"url": "https:\/\/example.com"}})")
                                                 << u"readLater"_s << QByteArray(R"({"readLater": true})");
        QTest::newRow("move to tasks") << QByteArray(R"({"link": {"url": "https:\/\/example.com"}, "readLater": true})")
                                       << u"readLater"_s << QByteArray(R"({"readLater": false})");
        // No comparison with the current value is made here: the mutation is queued although
        // nothing differs.
        QTest::newRow("choosing the current tag still sends it")
            << QByteArray(R"({"area": "perso"})") << u"tag:perso"_s << QByteArray(R"({"area": "perso"})");
        // Clearing sends an explicit null; leaving the key out would make an empty patch that says
        // nothing about the tag.
        QTest::newRow("no tag") << QByteArray(R"({"area": "perso"})") << u"tag:none"_s
                                << QByteArray(R"({"area": null})");
        QTest::newRow("not done reopens")
            << QByteArray(R"({"status": "done"})") << u"toggleDone"_s << QByteArray(R"({"status": "open"})");
        // Only a done task is reopened by this toggle; a canceled one goes to done, not back to
        // open.
        QTest::newRow("canceled completes")
            << QByteArray(R"({"status": "canceled"})") << u"toggleDone"_s << QByteArray(R"({"status": "done"})");
    }

    void run()
    {
        QFETCH(QByteArray, task);
        QFETCH(QString, action);
        QFETCH(QByteArray, patch);

        Container container;
        Effects effects;
        Store store(effects.options());
        store.setMe(userWithRole(u"owner"_s));
        // The same item goes into the store and to the action, so the toggles start from the state
        // the store holds.
        const TaskItem item = taskWith(task);
        store.setTasks({{item.id, item}});
        // Created after setTasks(), so that loading the task is not counted as a change.
        QSignalSpy tasksChanged(&store, &Store::tasksChanged);

        QVERIFY(TaskActions::run(store, item, action));
        QCOMPARE(tasksChanged.size(), 1);
        // The whole queue is compared, so a second mutation or an extra field in the patch fails
        // the row. The expected patch is parsed first, which keeps spacing and key order in the
        // JSON text out of the comparison.
        QCOMPARE(store.queue(),
            (QList<Mutation>{
                Mutation{u"task"_s, u"t-1"_s, u"upsert"_s, JSONValue::objectFromJson(JsonCodec::parse(patch))}}));
    }

    // "Open link" goes through the guarded opener only.
    void openLink()
    {
        Container container;
        Effects effects;
        Store store(effects.options());
        QList<QUrl> opened;
        // The opener is shared by the whole process, so the test puts in a launcher that records
        // the address and reports success instead of starting a browser.
        UrlOpener::shared()->setLauncher([&opened](const QUrl& url) {
            opened.append(url);
            return true;
        });
        // The store holds no tasks here: opening works from the item that is passed in. The space
        // in the path does not stop the link from opening.
        QVERIFY(TaskActions::run(store, taskWith(R"({"link": {"url": "https:\/\/example.com/a b"}})"), u"openLink"_s));
        // An address without a scheme is refused: run() returns false and the launcher is not
        // called, as the single recorded address below shows.
        QVERIFY(!TaskActions::run(store, taskWith(R"({"link": {"url": "example.com"}})"), u"openLink"_s));
        // The launcher holds a reference to the local list, so it has to be removed before this
        // function ends.
        UrlOpener::shared()->setLauncher(nullptr);
        QCOMPARE(opened, (QList<QUrl>{QUrl(u"https://example.com/a b"_s)}));
        QVERIFY(store.queue().isEmpty());
    }

    // The swipe buttons by list and task state.
    void swipeSets_data()
    {
        QTest::addColumn<QByteArray>("task");
        QTest::addColumn<ListFilter>("list");
        QTest::addColumn<QStringList>("leading");
        QTest::addColumn<QStringList>("trailing");

        // The first trailing button is Delete. The tag button names the tag it would switch to:
        // Work for an untagged or personal task, Personal for a work task.
        QTest::newRow("today: no Today button") << QByteArray("{}") << ListFilter::today() << QStringList{u"Complete"_s}
                                                << QStringList{u"Delete"_s, u"Flag"_s, u"Work"_s};
        // Each button names the opposite of the current state: done gives Not done, flagged gives
        // Unflag, and work gives Personal.
        QTest::newRow("done on Completed")
            << QByteArray(R"({"status": "done", "area": "work", "important": true})") << ListFilter::completed()
            << QStringList{u"Not done"_s, u"Today"_s} << QStringList{u"Delete"_s, u"Unflag"_s, u"Personal"_s};
        QTest::newRow("delegated list keeps Today")
            << QByteArray(R"({"area": "perso"})") << ListFilter::delegated(u"u-2"_s)
            << QStringList{u"Complete"_s, u"Today"_s} << QStringList{u"Delete"_s, u"Flag"_s, u"Work"_s};
        // The text is no valid address, but the link alone brings the Read later button, which
        // sits between Delete and Flag.
        QTest::newRow("link without origin") << QByteArray(R"({"link": {"url": "not a url"}})") << ListFilter::all()
                                             << QStringList{u"Complete"_s, u"Today"_s}
                                             << QStringList{u"Delete"_s, u"Read later"_s, u"Flag"_s, u"Work"_s};
        QTest::newRow("read later") << QByteArray(R"({"link": {"url": "https:\/\/a.example"}, "readLater": true})")
                                    << ListFilter::reading() << QStringList{u"Complete"_s, u"Today"_s}
                                    << QStringList{u"Delete"_s, u"Move to tasks"_s, u"Flag"_s, u"Work"_s};
        // As in the menu, an origin removes the Read later button even though the task has a link.
        QTest::newRow("link with origin") << QByteArray(R"({"link": {"url": "https:\/\/a.example"}, "origin": {
                "provider": "slack", "account": "T1", "externalId": "m", "url": "https:\/\/a.example",
                "from": "Ann", "date": "x"}})")
                                          << ListFilter::slack() << QStringList{u"Complete"_s, u"Today"_s}
                                          << QStringList{u"Delete"_s, u"Flag"_s, u"Work"_s};
    }

    void swipeSets()
    {
        QFETCH(QByteArray, task);
        QFETCH(ListFilter, list);
        QFETCH(QStringList, leading);
        QFETCH(QStringList, trailing);
        const TaskItem item = taskWith(task);
        // Reduces the buttons to their titles in order, so a mismatch prints readable names.
        const auto titles = [](const QList<ActionItem>& items) {
            QStringList result;
            for (const ActionItem& entry : items)
                result.append(entry.title);
            return result;
        };
        QCOMPARE(titles(SwipeActions::leading(item, list)), leading);
        // The trailing buttons are built from the task alone, so unlike the leading ones they do
        // not vary with the list.
        QCOMPARE(titles(SwipeActions::trailing(item)), trailing);
        // first() needs a list that is not empty. The comparison above ensures it, since a failed
        // QCOMPARE returns from the function and every expected list starts with Delete.
        QVERIFY(SwipeActions::trailing(item).first().destructive);
    }
};

// A QCoreApplication is enough, as the menus and swipe buttons are checked as plain data without
// drawing them.
QTEST_GUILESS_MAIN(TaskMenuTest)
#include "taskmenutest.moc"
