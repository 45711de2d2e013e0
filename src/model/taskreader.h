#pragma once

#include "jsonstream.h"
#include "taskitem.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// Texts that many records of one document share (the owner's id, a source, an assignee), kept
/// once: each record holds a reference to the same node.
class TextPool
{
public:
    TextPool() = default;
    /// A pool for one thread in front of `shared`, which may serve pools on other threads: the
    /// shared one is asked only for texts this one has not met yet.
    explicit TextPool(TextPool* shared)
        : m_shared(shared)
    { }

    SharedText text(std::string_view utf8);

private:
    SharedText sharedText(std::string_view utf8);

    QHash<QByteArray, SharedText> m_texts;
    TextPool* m_shared = nullptr;
    QMutex m_mutex;
};

/// Reads a task from the parse events of its object, field by field straight into a `TaskItem`,
/// without a document tree. Strict exactly as `TaskItem::fromJson`, with the same errors: the
/// first failing field in declaration order is the one reported, a key given twice counts with
/// its last value, unknown keys are passed over.
class TaskReader : public StreamedObject::ObjectReader
{
public:
    /// Texts that repeat across tasks go through `pool` when there is one.
    explicit TaskReader(TextPool* pool = nullptr);

    /// A task whose object has just opened.
    void start();
    void key(std::string& name) override;
    void value(Json scalar) override;
    void string(std::string& text) override;
    void open(bool object) override;
    bool close() override;
    /// The task read; throws the first failure in field order, its path starting at the field.
    TaskItem finish();

    static constexpr int fieldCount = 27;

private:
    enum class State : quint8
    {
        Missing,
        Null,
        Set,
        Failed
    };

    void assign(int field, const Json& value);
    void setNull(int field);
    void fail(int field, const DecodeError& error);
    void settle(int field, State state);

    TextPool* m_pool;
    TaskItem m_task;
    std::array<State, fieldCount> m_states{};
    std::vector<std::pair<int, DecodeError>> m_failures;
    // The field of the member being read (-1: a key the task does not take), and how deep inside
    // the task's object the events are (1: its own members).
    int m_field = -1;
    int m_depth = 0;
    // A member value that is a container: captured for the fields that take records, else passed over.
    bool m_capturing = false;
    JsonCapture m_capture;
};
