// test-labels: unit
#include "store/taskmap.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Model = QHash<QString, TaskItem>;

TaskItem task(const QString& id, int version)
{
    TaskItem item;
    item.id = id;
    item.title = u"version %1"_s.arg(version);
    return item;
}

// What is wrong with `map` as a copy of `model`, or nothing.
QString mismatch(const TaskMap& map, const Model& model)
{
    if (map.size() != model.size() || map.isEmpty() != model.isEmpty())
        return u"size %1, expected %2"_s.arg(map.size()).arg(model.size());
    QSet<QString> seen;
    QStringList order;
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (seen.contains(it.key()))
            return u"%1 visited twice"_s.arg(it.key());
        seen.insert(it.key());
        order.append(it.key());
        if (!model.contains(it.key()) || model.value(it.key()) != *it || &it.record()->task != &*it)
            return u"%1 holds %2"_s.arg(it.key(), it->title);
    }
    if (seen.size() != model.size())
        return u"iteration visited %1 keys"_s.arg(seen.size());
    if (QSet<QString>(map.keyBegin(), map.keyEnd()) != seen || map.keys() != order)
        return u"the keys differ from the iteration"_s;
    for (qsizetype i = 0; i < order.size(); ++i) {
        const QString& key = order.at(i);
        const TaskItem* found = map.task(key);
        if (!map.contains(key) || !found || *found != model.value(key) || map.record(key)->task != *found
            || map.value(key) != *found)
            return u"lookup of %1 misses"_s.arg(key);
        // Iteration from a found key goes on with the keys after it.
        QStringList rest;
        for (auto it = map.constFind(key); it != map.end(); ++it)
            rest.append(it.key());
        if (rest != order.mid(i))
            return u"iteration from %1 visits %2"_s.arg(key, rest.join(u','));
    }
    if (map.contains(u"absent"_s) || map.task(u"absent"_s) || map.constFind(u"absent"_s) != map.end())
        return u"an absent key was found"_s;
    if (!(map == model) || map.toHash() != model)
        return u"the map does not equal the model"_s;
    return {};
}

} // namespace

class TaskMapTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A task is kept under its own id without a key of its own, but a map may file a task under
    // any key (a snapshot edited by hand): such a task stays under that key, and a key moves
    // between the two kinds as tasks are written under it.
    void keysOwnAndForeign_data()
    {
        QTest::addColumn<int>("foreignPercent");
        QTest::addColumn<quint32>("seed");
        QTest::newRow("own ids only") << 0 << 1u;
        QTest::newRow("a few foreign keys") << 5 << 2u;
        QTest::newRow("half foreign") << 50 << 3u;
        QTest::newRow("foreign keys only") << 100 << 4u;
    }

    void keysOwnAndForeign()
    {
        QFETCH(int, foreignPercent);
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        TaskMap map;
        Model model;
        std::vector<std::pair<TaskMap, Model>> copies;
        for (int step = 0; step < 3000; ++step) {
            const QString key = u"k%1"_s.arg(random.bounded(300));
            const int what = int(random.bounded(10));
            if (what < 6) {
                // Filed under its own id, or under the key with another id inside.
                const bool foreign = int(random.bounded(100)) < foreignPercent;
                const TaskItem item = task(foreign ? key + u"-inside"_s : key, step);
                if (what < 3)
                    map.insert(key, item);
                else
                    map.insert(key, TaskMap::makeRecord(item));
                model.insert(key, item);
            } else if (what < 9) {
                QCOMPARE(map.remove(key), model.remove(key));
            } else if (map.contains(key)) {
                map.erase(map.constFind(key));
                model.remove(key);
            }
            if (step % 250 == 0)
                copies.emplace_back(map, model);
            if (step % 97 == 0) {
                const QString wrong = mismatch(map, model);
                QVERIFY2(wrong.isEmpty(), qPrintable(u"step %1: %2"_s.arg(step).arg(wrong)));
            }
        }
        QVERIFY2(mismatch(map, model).isEmpty(), qPrintable(mismatch(map, model)));
        // Copies keep the state of their moment, whatever was written after.
        for (const auto& [copy, state] : copies)
            QVERIFY2(mismatch(copy, state).isEmpty(), qPrintable(mismatch(copy, state)));

        TaskMap copy = map;
        QVERIFY(copy.isSharedWith(map) && copy == map);
        copy.insert(u"k1"_s, task(u"elsewhere"_s, -1));
        QVERIFY(!copy.isSharedWith(map));
        QCOMPARE(copy == map, false);
        map.clear();
        QVERIFY(mismatch(map, {}).isEmpty());
    }

    // Reading a task by its id reads the key from the record: the record's own id text.
    void ownKeysAreTheRecordsIds()
    {
        TaskMap map;
        const TaskMap::Record record = TaskMap::makeRecord(task(u"a"_s, 1));
        map.insert(record);
        QCOMPARE(map.begin().key().constData(), record->task.id.view().data());
        QCOMPARE(map.keys().constFirst().constData(), record->task.id.view().data());
    }
};

QTEST_APPLESS_MAIN(TaskMapTest)
#include "taskmaptest.moc"
