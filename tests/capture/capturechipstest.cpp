// test-labels: unit
#include "capture/core/capturechips.h"

#include "capture/capturechipmodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Passed explicitly to the formatters, so the expected texts don't depend on the zone of the
// machine. On 14 March 2025 Paris is still at UTC+1: 23:30 UTC is 00:30 on Saturday the 15th
// there.
const QTimeZone paris("Europe/Paris");
using Kind = CaptureChip::Kind;

// Symbol, tint and the removable flag are the same for each chip made here, so two lists differ
// only by kind and text.
CaptureChip chip(Kind kind, const QString& text = {})
{
    return {kind, u"s"_s, text, u"accent"_s, false};
}
} // namespace

// The dates on the chips in three locales, and the chip model applying a new list as
// differences.
class CaptureChipsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dateTexts_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDateTime>("instant");
        QTest::addColumn<QString>("reminder");
        QTest::addColumn<QString>("deadline");

        // The single-digit hour and minute show the padding: 9:05 has to come out as 09:05 in
        // French.
        const QDateTime morning(QDate(2025, 3, 14), QTime(9, 5), paris);
        const QDateTime evening(QDate(2025, 3, 14), QTime(21, 30), paris);
        QTest::newRow("en_US") << u"en_US"_s << evening << u"Fri, Mar 14, 9:30 PM"_s << u"Fri, Mar 14"_s;
        QTest::newRow("en_GB") << u"en_GB"_s << evening << u"Fri, 14 Mar, 21:30"_s << u"Fri, 14 Mar"_s;
        QTest::newRow("fr_FR") << u"fr_FR"_s << morning << u"ven. 14 mars, 09:05"_s << u"ven. 14 mars"_s;
        QTest::newRow("C: no seconds") << u"C"_s << evening << u"Fri, 14 Mar, 21:30"_s << u"Fri, 14 Mar"_s;
        // The day is the one in the user's zone, not in UTC.
        QTest::newRow("late evening in UTC") << u"en_US"_s << QDateTime(QDate(2025, 3, 14), QTime(23, 30), Qt::UTC)
                                             << u"Sat, Mar 15, 12:30 AM"_s << u"Sat, Mar 15"_s;
    }

    void dateTexts()
    {
        QFETCH(QString, locale);
        QFETCH(QDateTime, instant);
        QFETCH(QString, reminder);
        QFETCH(QString, deadline);
        // Some locales put a narrow no-break space before the day period.
        auto plain = [](QString text) { return text.replace(u'\u202F', u' '); };
        // The expected texts are typed with plain spaces, so a U+202F before "PM" would fail the
        // comparison. The deadline has no time of day and is compared as it is.
        QCOMPARE(plain(CaptureChips::reminderText(instant, QLocale(locale), paris)), reminder);
        QCOMPARE(CaptureChips::deadlineText(instant, QLocale(locale), paris), deadline);
    }

    void modelAppliesDifferences()
    {
        CaptureChipModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The spies are connected before the first list is set and are not cleared between steps,
        // so each count below is a total since the start of the test.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy count(&model, &CaptureChipModel::countChanged);

        model.setChips({chip(Kind::Reminder, u"9:00"_s), chip(Kind::Area, u"Work"_s)});
        // Rows are announced one by one, two signals for two chips, while the count is announced
        // once for the whole list.
        QCOMPARE(inserted.count(), 2);
        QCOMPARE(count.count(), 1);

        // The reminder's time changes: that row changes in place.
        model.setChips({chip(Kind::Reminder, u"10:00"_s), chip(Kind::Area, u"Work"_s)});
        // The Area chip is equal in both lists and adds no signal of its own.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toModelIndex().row(), 0);
        QCOMPARE(model.data(model.index(0), CaptureChipModel::TextRole).toString(), u"10:00"_s);

        // The reminder goes, "Today" takes its place, a deadline comes between.
        model.setChips({chip(Kind::Today), chip(Kind::Deadline, u"Fri"_s), chip(Kind::Area, u"Work"_s)});
        QCOMPARE(removed.count(), 1);
        // Two from the first list plus Today and Deadline. A chip of another kind is a removal and
        // an insertion, not a change in place; the Area row stays and only moves down.
        QCOMPARE(inserted.count(), 4);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.data(model.index(1), CaptureChipModel::KindRole).toInt(), int(Kind::Deadline));

        // The same list again signals nothing.
        const auto before = std::tuple(inserted.count(), removed.count(), changed.count(), count.count());
        model.setChips(model.chips());
        QCOMPARE(std::tuple(inserted.count(), removed.count(), changed.count(), count.count()), before);

        model.setChips({});
        QCOMPARE(model.rowCount(), 0);
        // Holds for the whole test, the emptying included: a reset would make views rebuild all
        // their rows.
        QCOMPARE(reset.count(), 0);
    }

    void roles()
    {
        CaptureChipModel model;
        // Removable is true here, unlike in the helper's chips, so a role that returned a
        // default-constructed value would fail.
        model.setChips({{Kind::Repeat, u"repeat"_s, u"Daily"_s, u"inkSecondary"_s, true}});
        const QModelIndex index = model.index(0);
        QCOMPARE(model.data(index, CaptureChipModel::SymbolRole).toString(), u"repeat"_s);
        QCOMPARE(model.data(index, CaptureChipModel::TintRole).toString(), u"inkSecondary"_s);
        QCOMPARE(model.data(index, CaptureChipModel::RemovableRole).toBool(), true);
        QCOMPARE(model.roleNames().value(CaptureChipModel::KindRole), QByteArray("kind"));
    }
};

QTEST_GUILESS_MAIN(CaptureChipsTest)
#include "capturechipstest.moc"
