/*
 * Checks what the settings controllers decide, with a local store and no server. Where a test has
 * a function ending in _data, that one fills a table and its namesake runs once for each row.
 * Several tests first try a static rule with plain values, then attach a controller to the store
 * and change it, to see that the controller gives the same answer and signals the change. init()
 * builds a new store and empties QSettings before each run, because the language and the mail
 * client are read from there. The pinned clock and zone keep the texts about elapsed time fixed.
 */
#include "account/connectionscontroller.h"
#include "account/invitecontroller.h"
#include "account/settingscontroller.h"
#include "api/apierror.h"
#include "api/transporterror.h"
#include "model/emailclient.h"
#include "model/environment.h"
#include "store/storetesting.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace StoreTesting;

using Section = SettingsController::Section;
using Status = NotificationAccess::Status;
using Row = SettingsController::NotificationRow;
using Outcome = InviteController::Outcome;

// These types are columns in the tables below, and a column travels through QVariant. The macro
// has to stand at global scope, before the first use of the type in a test.
Q_DECLARE_METATYPE(std::optional<Me>)
Q_DECLARE_METATYPE(QList<Connection>)
Q_DECLARE_METATYPE(InviteController::Outcome)
Q_DECLARE_METATYPE(SettingsController::NotificationRow)

namespace {
// 10:30 in Paris. The sync times in the connection rows and the moments of the relative times are
// counted from here.
const QDateTime pinnedNow(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC);

// The id comes from the account ("Acme" gives "Acme-id"), so different accounts have different
// ids. lastSyncAt stays text, as it has yet to be parsed for the row, and leaving it out means
// that there was no sync to show.
Connection connection(Origin::Provider provider, const QString& account, std::optional<QString> lastSyncAt = {})
{
    Connection result;
    result.id = account + u"-id"_s;
    result.provider = provider;
    result.account = account;
    result.lastSyncAt = std::move(lastSyncAt);
    return result;
}
} // namespace

// What the settings sheet shows and writes, decided without drawing: sections by user and role,
// notification rows by status, the footers, the stored choices, the invitation form's rule and
// texts, and the connection rows.
class SettingsRulesTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{pinnedNow, QTimeZone("Europe/Paris")};
    // Held by pointers so that init() can build all three anew for each row. The store is made
    // from the options of the effects and has to go before them.
    std::unique_ptr<Container> m_container;
    std::unique_ptr<Effects> m_effects;
    std::unique_ptr<Store> m_store;

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // The two names decide which file a plain QSettings() uses. With the process id in them,
        // this run neither touches the user's settings nor meets another run, so they must be set
        // before init() first opens the settings.
        QCoreApplication::setOrganizationName(u"VelnorTests"_s);
        QCoreApplication::setApplicationName(
            u"settingsrulestest-"_s + QString::number(QCoreApplication::applicationPid()));
    }

    // The file name holds the process id, so each run would otherwise leave a file of its own
    // behind.
    void cleanupTestCase() { QFile::remove(QSettings().fileName()); }

    void init()
    {
        // A value left by an earlier row would spoil the rows that expect an absent key.
        QSettings().clear();
        m_container = std::make_unique<Container>();
        m_effects = std::make_unique<Effects>();
        m_store = std::make_unique<Store>(m_effects->options());
    }

    void cleanup()
    {
        // The reverse of the order in init(): the store must not outlive the effects it was built
        // from.
        m_store.reset();
        m_effects.reset();
        m_container.reset();
    }

    void sections_data()
    {
        QTest::addColumn<std::optional<Me>>("me");
        QTest::addColumn<QList<Section>>("expected");
        // QCOMPARE on lists compares the order too, so these tables fix the sequence on the sheet
        // and not just the set of sections.
        const QList<Section> everyone{
            Section::Voice, Section::Notifications, Section::Import, Section::Sync, Section::SignOut};
        const QList<Section> assistant{
            Section::Account, Section::Voice, Section::Notifications, Section::Import, Section::Sync, Section::SignOut};

        QTest::newRow("user not known yet") << std::optional<Me>() << everyone;
        // An owner has two sections more than an assistant, Team after Account and Connections
        // before Sync. They are not simply added at the end.
        QTest::newRow("owner") << std::optional(userWithRole(u"owner"_s))
                               << QList<Section>{Section::Account, Section::Team, Section::Voice,
                                      Section::Notifications, Section::Import, Section::Connections, Section::Sync,
                                      Section::SignOut};
        QTest::newRow("assistant") << std::optional(userWithRole(u"assistant"_s, u"u-0"_s)) << assistant;
        QTest::newRow("role compared exactly") << std::optional(userWithRole(u"Owner"_s)) << assistant;
        QTest::newRow("role with a blank") << std::optional(userWithRole(u"owner "_s)) << assistant;
        // Account depends on a user being known, not on the role. So even an empty role gets it,
        // and anything other than exactly "owner" falls back to the assistant's list.
        QTest::newRow("empty role") << std::optional(userWithRole(QString())) << assistant;
    }

    void sections()
    {
        QFETCH(std::optional<Me>, me);
        QFETCH(QList<Section>, expected);
        QCOMPARE(SettingsController::sections(me), expected);

        // The controller follows the store's user.
        SettingsController settings;
        settings.setStore(m_store.get());
        QSignalSpy changed(&settings, &SettingsController::userChanged);
        m_store->setMe(me);
        // A new store has no user, so setting an empty one changes nothing and must stay silent.
        // In the other rows the signal has to come.
        QCOMPARE(changed.isEmpty(), !me.has_value());
        QCOMPARE(settings.showAccount(), expected.contains(Section::Account));
        QCOMPARE(settings.showOwnerSections(), expected.contains(Section::Team));
        // The controller has a single showOwnerSections() for both sections, which is enough only
        // while they appear together. This check fails if a row ever separates them.
        QCOMPARE(expected.contains(Section::Team), expected.contains(Section::Connections));
        QCOMPARE(settings.accountName(), me ? me->name : QString());
        QCOMPARE(settings.accountEmail(), me ? me->email : QString());
    }

    void notificationRows_data()
    {
        QTest::addColumn<Status>("status");
        QTest::addColumn<Row>("row");
        QTest::newRow("authorized") << Status::Authorized << Row::On;
        QTest::newRow("provisional") << Status::Provisional << Row::On;
        QTest::newRow("ephemeral") << Status::Ephemeral << Row::On;
        QTest::newRow("denied") << Status::Denied << Row::Unavailable;
        QTest::newRow("not determined") << Status::NotDetermined << Row::Allow;
        // A number that matches no named status still gives a row. It is treated like an undecided
        // permission and not as one that was granted.
        QTest::newRow("unknown value") << static_cast<Status>(9) << Row::Allow;
    }

    void notificationRows()
    {
        QFETCH(Status, status);
        QFETCH(Row, row);
        QCOMPARE(SettingsController::notificationRow(status), row);
    }

    void footersAndStatus()
    {
        const QString usual = u"Reminders, deadlines, and when someone tags you or delegates to you."_s;
        // nullopt means that there is no result yet, and this is what brings the usual text. It is
        // not the same as an empty result, which is tested below.
        QCOMPARE(SettingsController::notificationsFooter(std::nullopt), usual);
        // A result is shown as the server's summary put it, even when it is empty.
        QCOMPARE(
            SettingsController::notificationsFooter(u"Mac: ✓ · iPhone: HTTP 410"_s), u"Mac: ✓ · iPhone: HTTP 410"_s);
        QCOMPARE(SettingsController::notificationsFooter(QString()), QString());

        QCOMPARE(SettingsController::syncStatusText(true), u"Online"_s);
        QCOMPARE(SettingsController::syncStatusSymbol(true), u"checkmark.icloud"_s);
        QCOMPARE(SettingsController::syncStatusText(false), u"Offline"_s);
        QCOMPARE(SettingsController::syncStatusSymbol(false), u"icloud.slash"_s);

        // The status follows the store while the sheet is open.
        SettingsController settings;
        settings.setStore(m_store.get());
        QSignalSpy changed(&settings, &SettingsController::onlineChanged);
        // A single signal here also shows that a new store begins online; otherwise setting false
        // would have been no change.
        m_store->setOnline(false);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(settings.syncStatusText(), u"Offline"_s);

        // What names another platform's features says what the Linux desktop offers instead.
        const QString voice = settings.voiceFooter();
        QVERIFY(voice.contains(u"“Add a Task”"_s));
        QVERIFY(voice.contains(u"“Dictate a Task”"_s));
        QVERIFY(voice.contains(u"Shift+Ctrl+D"_s));
    }

    void voiceLanguage_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QVariant>("storedAfter");

        // Choosing the language already shown stores nothing while it comes from the desktop's
        // locale. The choice thus goes on following the desktop instead of being frozen at today's
        // value.
        QTest::newRow("English desktop, nothing stored, English again")
            << QVariant() << u"en_US"_s << u"en"_s << u"en"_s << QVariant();
        QTest::newRow("French desktop, nothing stored, French again")
            << QVariant() << u"fr_FR"_s << u"fr"_s << u"fr"_s << QVariant();
        QTest::newRow("French desktop, English chosen")
            << QVariant() << u"fr_FR"_s << u"fr"_s << u"en"_s << QVariant(u"en"_s);
        // Once a value is stored the locale no longer counts: "fr" is shown on an English desktop
        // until "en" replaces it.
        QTest::newRow("stored wins over the desktop")
            << QVariant(u"fr"_s) << u"en_US"_s << u"fr"_s << u"en"_s << QVariant(u"en"_s);
        QTest::newRow("stored, chosen again")
            << QVariant(u"en"_s) << u"fr_FR"_s << u"en"_s << u"en"_s << QVariant(u"en"_s);
        // An unknown stored value is passed over in favour of the locale, so "de" under en_US
        // shows "en". It stays in the settings until a real choice overwrites it.
        QTest::newRow("unknown stored value")
            << QVariant(u"de"_s) << u"en_US"_s << u"en"_s << u"fr"_s << QVariant(u"fr"_s);
        // setVoiceLanguage() ignores a value it does not know: the key stays absent and no change
        // is signalled.
        QTest::newRow("not a language") << QVariant() << u"en_US"_s << u"en"_s << u"de"_s << QVariant();
    }

    void voiceLanguage()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, locale);
        QFETCH(QString, shown);
        QFETCH(QString, chosen);
        QFETCH(QVariant, storedAfter);
        // Set before the controller exists, since the language shown may depend on it from the
        // start.
        Environment::setLocaleOverride(QLocale(locale));
        // An invalid QVariant in the table stands for an absent key. Writing it would create the
        // key and test something else.
        if (stored.isValid())
            QSettings().setValue(u"voiceLanguage"_s, stored);

        SettingsController settings;
        // Opening the sheet writes nothing.
        QCOMPARE(QSettings().value(u"voiceLanguage"_s), stored);
        QCOMPARE(settings.voiceLanguage(), shown);
        QSignalSpy changed(&settings, &SettingsController::voiceLanguageChanged);

        settings.setVoiceLanguage(chosen);

        QCOMPARE(QSettings().value(u"voiceLanguage"_s), storedAfter);
        // A signal is due when something is stored afterwards that was not there before. "en" over
        // nothing or "fr" over "de" gives 1; "en" chosen again over a stored "en" gives 0, as does
        // a row that ends with nothing stored.
        QCOMPARE(changed.size(), storedAfter.isValid() && storedAfter != stored ? 1 : 0);
        // The override holds for the whole process, so it is set to US English again for what runs
        // next.
        Environment::setLocaleOverride(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void emailClient_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        // With no key, the controller falls back to its default client. The last three rows end
        // there as well, since they hold no exact known name.
        QTest::newRow("absent") << QVariant() << u"superhuman"_s;
        QTest::newRow("gmail") << QVariant(u"gmail"_s) << u"gmail"_s;
        QTest::newRow("superhuman") << QVariant(u"superhuman"_s) << u"superhuman"_s;
        QTest::newRow("another client") << QVariant(u"outlook"_s) << u"superhuman"_s;
        // The stored name is compared exactly, so a different case makes it unknown and not a
        // variant of "gmail".
        QTest::newRow("case differs") << QVariant(u"Gmail"_s) << u"superhuman"_s;
        // A value of another type must lead to the default too, and not to an error or an empty
        // choice.
        QTest::newRow("not a text") << QVariant(1) << u"superhuman"_s;
    }

    void emailClient()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        // The absent row leaves the key out altogether, as an invalid value would still create it.
        if (stored.isValid())
            QSettings().setValue(u"emailClient"_s, stored);
        ConnectionsController connections;
        QCOMPARE(connections.emailClient(), shown);

        // A choice is stored at once and read back by the next sheet.
        const QString other = shown == u"gmail"_s ? u"superhuman"_s : u"gmail"_s;
        // other is the client not shown at the moment, so this is a real change in each row,
        // whatever was stored before.
        connections.setEmailClient(other);
        QCOMPARE(QSettings().value(u"emailClient"_s).toString(), other);
        // A new controller has no state of its own yet, so the match proves that the choice went
        // through the settings.
        QCOMPARE(ConnectionsController().emailClient(), other);
        // An unknown name is refused when set, not just when read: the last good choice stays in
        // the settings.
        connections.setEmailClient(u"outlook"_s);
        QCOMPARE(QSettings().value(u"emailClient"_s).toString(), other);
    }

    void inviteEnabled_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("name and address") << u"Zelvie"_s << u"z@example.com"_s << false << true;
        QTest::newRow("busy") << u"Zelvie"_s << u"z@example.com"_s << true << false;
        QTest::newRow("no @") << u"Zelvie"_s << u"z.example.com"_s << false << false;
        // The rule asks for an "@" and no more. Whether the address works is left to the server,
        // whose refusal appears as the failed outcome.
        QTest::newRow("just @") << u"Zelvie"_s << u"@"_s << false << true;
        QTest::newRow("empty name") << QString() << u"z@example.com"_s << false << false;
        // The no-break space and the em space count as blank like an ordinary space or a tab, so a
        // name that looks empty does not enable the button.
        QTest::newRow("spaces and tabs") << u" \t\u00a0\u2003"_s << u"z@example.com"_s << false << false;
        // A line break counts as content. QString::trimmed() would remove it too and turn this row
        // to false, so it cannot take the place of the rule.
        QTest::newRow("a line break is not blank") << u"\n"_s << u"z@example.com"_s << false << true;
    }

    void inviteEnabled()
    {
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(bool, busy);
        QFETCH(bool, enabled);
        // Busy is passed in as a plain value, so its effect is checked without a request under
        // way.
        QCOMPARE(InviteController::canInvite(name, email, busy), enabled);
    }

    void inviteForm()
    {
        // A fresh form reads "Zelvie"; an address with "@" enables the button at once.
        InviteController invite;
        QCOMPARE(invite.name(), u"Zelvie"_s);
        QVERIFY(!invite.canInvite());
        // Connected after the first checks, so it counts nothing but the step from disabled to
        // enabled.
        QSignalSpy enabled(&invite, &InviteController::canInviteChanged);
        invite.setEmail(u"z@example.com"_s);
        QVERIFY(invite.canInvite());
        QCOMPARE(enabled.size(), 1);
        // The address is still good, so the blank name alone takes the permission back.
        invite.setName(u"  "_s);
        QVERIFY(!invite.canInvite());
        QCOMPARE(invite.result(), QString());
    }

    void inviteResults_data()
    {
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("text");
        // The doubled blanks are intended: one belongs to the sentence and one to the name "
        // Zelvie ", which is put in untrimmed.
        QTest::newRow("emailed") << Outcome::Emailed << u"Invited.  Zelvie  gets a sign-in email."_s;
        QTest::newRow("not emailed")
            << Outcome::NotEmailed
            << u" Zelvie  is added and shows up as a list. The email couldn’t be sent yet: verify a sending domain in Resend."_s;
        QTest::newRow("failed") << Outcome::Failed << u"Couldn’t invite. Check the email address."_s;
    }

    void inviteResults()
    {
        QFETCH(Outcome, outcome);
        QFETCH(QString, text);
        // The name as typed, blanks included.
        QCOMPARE(InviteController::resultText(outcome, u" Zelvie "_s), text);
        // The name looks like placeholders of QString::arg(). It must come out unchanged, which
        // would fail if the finished text went through another arg() that replaced the markers
        // inside the name.
        QCOMPARE(InviteController::resultText(Outcome::Emailed, u"%2 %1"_s), u"Invited. %2 %1 gets a sign-in email."_s);
    }

    void connectionRows_data()
    {
        QTest::addColumn<QList<Connection>>("connections");
        QTest::addColumn<QStringList>("symbols");
        QTest::addColumn<QStringList>("synced");
        QTest::addColumn<bool>("picker");
        QTest::addColumn<bool>("fetch");

        QTest::newRow("none") << QList<Connection>() << QStringList() << QStringList() << false << false;
        // The mail picker needs a Gmail account, while fetching needs just one connection of
        // either kind. Slack alone therefore gives false and true, and without a sync time the
        // text is empty.
        QTest::newRow("only Slack") << QList{connection(Origin::Provider::Slack, u"Acme"_s)} << QStringList{u"number"_s}
                                    << QStringList{QString()} << false << true;
        // Slack comes first here and must stay first. 09:27 is three minutes before the pinned
        // 09:30; 08:00 the day before is some 25 and a half hours back, which counts as one day.
        // The fraction .250 must not keep the time from being read.
        QTest::newRow("Gmail and Slack, in the store's order")
            << QList{connection(Origin::Provider::Slack, u"Acme"_s, u"2025-03-14T09:27:00Z"_s),
                   connection(Origin::Provider::Gmail, u"ada@example.com"_s, u"2025-03-13T08:00:00.250Z"_s)}
            << QStringList{u"number"_s, u"envelope.fill"_s}
            << QStringList{u"Synced 3 minutes ago"_s, u"Synced yesterday"_s} << true << true;
        // A time that cannot be parsed costs the row its text and nothing else: the account is
        // still listed and can still be fetched.
        QTest::newRow("unreadable sync time")
            << QList{connection(Origin::Provider::Gmail, u"ada@example.com"_s, u"yesterday"_s)}
            << QStringList{u"envelope.fill"_s} << QStringList{QString()} << true << true;
    }

    void connectionRows()
    {
        QFETCH(QList<Connection>, connections);
        QFETCH(QStringList, symbols);
        QFETCH(QStringList, synced);
        QFETCH(bool, picker);
        QFETCH(bool, fetch);

        const auto rows = ConnectionsController::rows(connections, Environment::now());
        QStringList shownSymbols;
        QStringList shownSynced;
        // The loop runs over the rows produced. A missing one would not show here but in the list
        // comparisons below, where the lengths differ.
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows[i].id, connections[i].id);
            QCOMPARE(rows[i].account, connections[i].account);
            shownSymbols.append(rows[i].symbol);
            shownSynced.append(rows[i].synced);
        }
        QCOMPARE(shownSymbols, symbols);
        QCOMPARE(shownSynced, synced);
        QCOMPARE(ConnectionsController::showMailPicker(connections), picker);
        QCOMPARE(ConnectionsController::showFetch(connections), fetch);

        // The section follows the store's list.
        ConnectionsController section;
        section.setStore(m_store.get());
        QSignalSpy changed(&section, &ConnectionsController::rowsChanged);
        m_store->setConnections(connections);
        // An empty list set on a new store is no change, so no signal is expected; otherwise one
        // signal covers the whole list, however many connections it has.
        QCOMPARE(changed.size(), connections.isEmpty() ? 0 : 1);
        QCOMPARE(section.rows().size(), connections.size());
        QCOMPARE(section.showMailPicker(), picker);
        QCOMPARE(section.showFetch(), fetch);
    }

    void relativeTime_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QDateTime>("reference");
        QTest::addColumn<QString>("text");
        // Shifts the pinned instant: negative values lie in the past, so at(0, -60) is one minute
        // ago and at(1, 60) a day and a minute ahead.
        auto at = [](int days, int seconds) { return pinnedNow.addDays(days).addSecs(seconds); };
        const QDateTime now = pinnedNow;
        QTest::newRow("same instant") << now << now << u"now"_s;
        // Less than a full second is "now"; the next row, at exactly one second, is the first that
        // says "ago".
        QTest::newRow("under a second") << now.addMSecs(-900) << now << u"now"_s;
        QTest::newRow("one second") << at(0, -1) << now << u"1 second ago"_s;
        QTest::newRow("seconds") << at(0, -59) << now << u"59 seconds ago"_s;
        QTest::newRow("one minute") << at(0, -60) << now << u"1 minute ago"_s;
        // Units are cut off, not rounded: 3599 seconds are 59 minutes and 59 seconds and remain 59
        // minutes.
        QTest::newRow("minutes") << at(0, -3599) << now << u"59 minutes ago"_s;
        QTest::newRow("hours") << at(0, -23 * 3600) << now << u"23 hours ago"_s;
        QTest::newRow("a day") << at(-1, 0) << now << u"yesterday"_s;
        QTest::newRow("days") << at(-6, 0) << now << u"6 days ago"_s;
        QTest::newRow("a week") << at(-7, 0) << now << u"last week"_s;
        // 27 days are three weeks and six days, and no full month yet, so weeks is the largest
        // unit that fits. The following row, 31 days back, is 11 February and has passed the
        // month.
        QTest::newRow("weeks") << at(-27, 0) << now << u"3 weeks ago"_s;
        QTest::newRow("a month") << at(-31, 0) << now << u"last month"_s;
        // Months count on the wall clock: 11 months before in Paris, though summer time lies between.
        QTest::newRow("months") << Environment::toLocal(now).addMonths(-11) << now << u"11 months ago"_s;
        // One hour later than the row above is 11:30 in Paris on 14 April 2024, or 09:30 UTC.
        // Counted in UTC that would be exactly 11 months, but on the Paris clock, where it is now
        // 10:30, the eleventh month is an hour short.
        QTest::newRow("an hour short of months")
            << Environment::toLocal(now).addMonths(-11).addSecs(3600) << now << u"10 months ago"_s;
        QTest::newRow("a year") << now.addYears(-1) << now << u"last year"_s;
        // The two extra days are cut off; they do not make a fourth year.
        QTest::newRow("years") << now.addYears(-3).addDays(-2) << now << u"3 years ago"_s;
        // The future is cut off in the same way: 90 seconds ahead is one minute, and the 15 days
        // below are two weeks.
        QTest::newRow("in a minute") << at(0, 90) << now << u"in 1 minute"_s;
        QTest::newRow("tomorrow") << at(1, 60) << now << u"tomorrow"_s;
        QTest::newRow("in two weeks") << at(15, 0) << now << u"in 2 weeks"_s;
        // Calendar units in the user's zone: across the change of clocks in Paris on 30 March,
        // the same time of the day before is 23 hours away and still a day.
        QTest::newRow("a day across a clock change")
            << QDateTime(QDate(2025, 3, 29), QTime(9, 30), Qt::UTC)
            << QDateTime(QDate(2025, 3, 30), QTime(8, 30), Qt::UTC) << u"yesterday"_s;
    }

    void relativeTime()
    {
        QFETCH(QDateTime, moment);
        QFETCH(QDateTime, reference);
        QFETCH(QString, text);
        QCOMPARE(ConnectionsController::relativeTime(moment, reference), text);
    }

    void connectErrors_data()
    {
        // A status code, or a negative number for an expired sign-in, which is a separate kind of
        // error without a code.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("503") << 503 << u"This connection isn’t set up on the server yet."_s;
        QTest::newRow("500") << 500 << u"Server error (500)."_s;
        QTest::newRow("not a URL") << 0 << u"Server error (0)."_s;
        QTest::newRow("expired sign-in") << -1 << u"Your session expired. Sign in again."_s;
    }

    void connectErrors()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        // The text "body" is given so that it could show up: the exact comparison below proves
        // that the server's reply is not repeated to the user.
        const APIError error = kind < 0 ? APIError::unauthorized() : APIError::server(kind, u"body"_s);
        QCOMPARE(ConnectionsController::connectErrorText(error), text);
        // The footer shows the error alone, or the usual text.
        QCOMPARE(ConnectionsController::footer(text), text);
        // An empty error means that there is nothing to report, so the usual text returns. This is
        // the state connectProvider() goes back to when a new attempt begins.
        QVERIFY(ConnectionsController::footer(QString()).startsWith(u"Starred Gmail messages"_s));
    }
};

// A core application is enough, as nothing here draws.
QTEST_GUILESS_MAIN(SettingsRulesTest)
#include "settingsrulestest.moc"
