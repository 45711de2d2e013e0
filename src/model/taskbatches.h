#pragma once

#include "taskreader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

/// Reads the task objects of a document on several threads. While the document is read, the text
/// of each task is gathered into batches; a pool thread reads each batch with its own `TaskReader`
/// and makes what the caller keeps of a task (`Made`, from the task read and its key), and the
/// outcomes come back to the caller in document order. Texts that repeat across tasks are kept
/// once for all.
template <typename Made> class TaskBatches
{
public:
    /// Runs on the pool thread, while the task's text is still at hand in its cache: whatever
    /// reads the task's fields belongs here rather than with the caller.
    using Make = Made (*)(std::string_view key, TaskItem);

    /// One task: what was made of it, or why it did not read.
    struct Outcome
    {
        /// Where the task stood; its key stays readable while the outcome is taken.
        std::string_view key;
        qsizetype index = 0;
        std::optional<Made> made;
        std::optional<DecodeError> error;
    };
    using Take = std::function<void(Outcome&)>;

    TaskBatches(Make make, Take take)
        : m_make(make)
        , m_take(std::move(take))
    { }
    TaskBatches(const TaskBatches&) = delete;
    TaskBatches& operator=(const TaskBatches&) = delete;
    ~TaskBatches() { drop(); }

    /// The text of a task object at `element`.
    void add(const StreamedObject::Element& element, QByteArrayView text);
    /// Hands every outcome gathered so far to `take`, in order. Throws `DecodeError` when the text
    /// of a task is not well-formed JSON.
    void drain();
    /// Forgets what was gathered.
    void drop();

private:
    // The elements' keys lie back to back in one text, so that gathering a task costs the
    // reading thread no allocation of its own.
    struct Place
    {
        qsizetype index = 0;
        size_t keyEnd = 0;
    };
    struct Batch
    {
        QByteArray text;
        QByteArray keys;
        std::vector<Place> places;
    };
    struct Read
    {
        // What the outcomes' keys point into.
        QByteArray keys;
        std::vector<Outcome> outcomes;
        std::optional<DecodeError> malformed;
    };

    void dispatch();
    void take(Read read);
    static Read read(Batch& batch, TextPool* shared, Make make);

    // A batch is dispatched once its text is this long; at most `maxPending` batches wait.
    static constexpr qsizetype batchBytes = 1 << 17;
    static constexpr size_t maxPending = 16;
    static constexpr qsizetype keysBytes = 1 << 14;

    Make m_make;
    Take m_take;
    std::shared_ptr<TextPool> m_pool = std::make_shared<TextPool>();
    Batch m_batch;
    std::deque<QFuture<Read>> m_pending;
};

template <typename Made> void TaskBatches<Made>::add(const StreamedObject::Element& element, QByteArrayView text)
{
    // A batch is read as the one list of a small document of its own: its tasks sit as deep in it
    // as in the document they come from, so nesting is limited alike.
    if (m_batch.places.empty()) {
        m_batch.text.reserve(batchBytes + text.size() + 16);
        m_batch.keys.reserve(keysBytes);
        m_batch.text.append("{\"t\":[");
    } else {
        m_batch.text.append(',');
    }
    m_batch.text.append(text);
    m_batch.keys.append(element.key.data(), qsizetype(element.key.size()));
    m_batch.places.push_back({element.index, size_t(m_batch.keys.size())});
    if (m_batch.text.size() >= batchBytes)
        dispatch();
}

template <typename Made> void TaskBatches<Made>::drain()
{
    if (m_batch.places.empty() && m_pending.empty())
        return;
    // The last batch is read here while the others finish.
    std::optional<Read> last;
    if (!m_batch.places.empty()) {
        m_batch.text.append("]}");
        Batch batch = std::exchange(m_batch, Batch());
        last = read(batch, m_pool.get(), m_make);
    }
    while (!m_pending.empty()) {
        QFuture<Read> oldest = std::move(m_pending.front());
        m_pending.pop_front();
        take(oldest.takeResult());
    }
    if (last)
        take(std::move(*last));
}

template <typename Made> void TaskBatches<Made>::drop()
{
    for (QFuture<Read>& pending : m_pending)
        pending.waitForFinished();
    m_pending.clear();
    m_batch = Batch();
}

template <typename Made> void TaskBatches<Made>::dispatch()
{
    m_batch.text.append("]}");
    auto batch = std::make_shared<Batch>(std::exchange(m_batch, Batch()));
    m_pending.push_back(
        QtConcurrent::run([batch, pool = m_pool, make = m_make] { return read(*batch, pool.get(), make); }));
    // What is done is taken in order; too many batches waiting hold back the reading of more.
    while (!m_pending.empty() && (m_pending.front().isFinished() || m_pending.size() > maxPending)) {
        QFuture<Read> oldest = std::move(m_pending.front());
        m_pending.pop_front();
        take(oldest.takeResult());
    }
}

template <typename Made> void TaskBatches<Made>::take(Read read)
{
    if (read.malformed)
        throw *read.malformed;
    for (Outcome& outcome : read.outcomes)
        m_take(outcome);
}

template <typename Made>
typename TaskBatches<Made>::Read TaskBatches<Made>::read(Batch& batch, TextPool* shared, Make make)
{
    Read result;
    result.keys = std::move(batch.keys);
    result.outcomes.reserve(batch.places.size());
    TextPool pool(shared);
    TaskReader reader(&pool);
    StreamedObject::Section section;
    section.shape = StreamedObject::Shape::List;
    section.object = [&reader](const StreamedObject::Element&) {
        reader.start();
        return &reader;
    };
    section.objectEnded = [&](const StreamedObject::Element& element) {
        Outcome& outcome = result.outcomes.emplace_back();
        const size_t at = size_t(element.index);
        const size_t keyStart = at == 0 ? 0 : batch.places[at - 1].keyEnd;
        outcome.key = std::string_view(result.keys.constData() + keyStart, batch.places[at].keyEnd - keyStart);
        outcome.index = batch.places[at].index;
        try {
            outcome.made.emplace(make(outcome.key, reader.finish()));
        } catch (const DecodeError& error) {
            outcome.error = error;
        }
    };
    // Every element was matched as an object: anything else is text that does not read.
    section.value = [](const StreamedObject::Element&, Json) { throw DecodeError(QStringLiteral("malformed JSON")); };
    StreamedObject document;
    document.addSection("t", std::move(section));
    try {
        document.parse(QByteArrayView(batch.text));
        if (result.outcomes.size() != batch.places.size())
            throw DecodeError(QStringLiteral("malformed JSON"));
    } catch (const DecodeError& error) {
        result.malformed = error;
    }
    return result;
}
