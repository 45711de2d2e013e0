// test-labels: unit
#include "store/chunkedrows.h"

#include <QRandomGenerator>
#include <QTest>
#include <vector>

namespace {

// Checks ChunkedRows by making the same random inserts, erases and moves in it and in a plain
// vector, then comparing the two after each step. The comparison reads by index, so it exercises
// operator[] as well as size(). Each data row fixes its seed, so a step that fails can be
// replayed. Once the random run ends, the rows are emptied in one call and refilled from the
// vector.
bool same(const ChunkedRows<int>& rows, const std::vector<int>& expected)
{
    if (rows.size() != expected.size())
        return false;
    for (size_t i = 0; i < expected.size(); ++i) {
        if (rows[i] != expected[i])
            return false;
    }
    return true;
}

} // namespace

class ChunkedRowsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every edit a list model makes, at random places of a sequence that grows past several
    // blocks, shrinks to nothing and grows again, against a plain vector.
    void editsMatchAPlainVector_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("start");

        QTest::newRow("empty start") << 1u << 0;
        QTest::newRow("several blocks") << 2u << 3000;
        QTest::newRow("one block") << 3u << 200;
    }

    void editsMatchAPlainVector()
    {
        QFETCH(quint32, seed);
        QFETCH(int, start);

        QRandomGenerator random(seed);
        std::vector<int> expected(static_cast<size_t>(start));
        for (int i = 0; i < start; ++i)
            expected[size_t(i)] = i;
        ChunkedRows<int> rows;
        rows.assign(expected.begin(), expected.end());
        int nextValue = start;
        for (int step = 0; step < 4000; ++step) {
            const size_t size = expected.size();
            const int kind = random.bounded(10);
            // Kinds 0 to 2 insert, 3 to 5 erase and the rest move. An empty sequence has no row to
            // erase or move, so it inserts whatever the kind.
            if (kind < 3 || size == 0) {
                // Inserts, now and then a long run that overgrows its block.
                const size_t at = random.bounded(quint32(size + 1));
                const int count = random.bounded(20) == 0 ? 1200 : 1 + random.bounded(4);
                std::vector<int> added;
                for (int i = 0; i < count; ++i)
                    added.push_back(nextValue++);
                expected.insert(expected.begin() + qsizetype(at), added.begin(), added.end());
                rows.insert(at, added.begin(), added.end());
            } else if (kind < 6) {
                const size_t first = random.bounded(quint32(size));
                // Clamped to the rows left, as the range must end within the sequence: with 10
                // rows and first at 8, a count of 3 becomes 2.
                const size_t count = std::min<size_t>(size - first, random.bounded(20) == 0 ? 900 : 3);
                expected.erase(expected.begin() + qsizetype(first), expected.begin() + qsizetype(first + count));
                rows.erase(first, count);
            } else if (size >= 2) {
                // As beginMoveRows counts: before the row at `to`, never onto itself.
                const size_t from = random.bounded(quint32(size));
                size_t to = random.bounded(quint32(size + 1));
                // Both targets would leave the row where it is. The replacement is a real move
                // only with two rows or more, hence the size check above.
                if (to == from || to == from + 1)
                    to = from == 0 ? size : 0;
                const int moving = expected[from];
                expected.erase(expected.begin() + qsizetype(from));
                // The vector has already lost the row, so a later target slides down by one:
                // moving row 1 to 4 inserts at 3.
                expected.insert(expected.begin() + qsizetype(to > from ? to - 1 : to), moving);
                rows.move(from, to);
            }
            if (!same(rows, expected))
                QFAIL(qPrintable(QStringLiteral("differs after step %1").arg(step)));
            // Reads out of order land on the right row too.
            if (!expected.empty()) {
                const size_t at = random.bounded(quint32(expected.size()));
                QCOMPARE(rows[at], expected[at]);
            }
        }
        rows.erase(0, rows.size());
        QVERIFY(rows.empty());
        rows.insert(0, expected.begin(), expected.end());
        QVERIFY(same(rows, expected));
    }
};

QTEST_GUILESS_MAIN(ChunkedRowsTest)
#include "chunkedrowstest.moc"
