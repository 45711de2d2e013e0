#pragma once

#include "jsoncodec.h"

#include <QByteArrayView>
#include <QHash>
#include <QIODevice>
#include <QSet>
#include <QString>
#include <functional>
#include <string>
#include <vector>

class TextEvents;

/// Documents nested deeper than this are refused whole, as malformed ones are.
inline constexpr int maxJsonDepth = 64;

/// One JSON value built from parse events: the few values of a streamed document that are kept
/// whole (a task's repeat rule, a comment, the cursor).
class JsonCapture
{
public:
    /// A value begins with a scalar; it is complete at once.
    void scalar(Json value);
    /// A value begins with an opening object or array.
    void open(Json container);
    /// Inside an open value: a member name of the innermost object.
    void key(std::string name) { m_key = std::move(name); }
    /// Inside an open value: a scalar member or element.
    void add(Json value) { insert(std::move(value)); }
    /// Inside an open value: a nested object or array begins.
    void nest(Json container) { m_stack.push_back(&insert(std::move(container))); }
    /// Closes the innermost container; true when that completes the value.
    bool close();
    bool isOpen() const { return !m_stack.empty(); }
    /// The complete value; the capture is empty afterwards.
    Json take();

private:
    Json& insert(Json value);

    Json m_tree;
    std::vector<Json*> m_stack;
    std::string m_key;
};

/// Reads one JSON document whose top level is an object, handing chosen members over element by
/// element instead of building them whole: a large map or list of records then never exists as a
/// document tree, only its records do, one at a time. Other members are kept whole (`values()`).
/// A member given twice counts with its last value, as in a document tree. Nesting deeper than
/// `maxJsonDepth` fails like malformed text.
class StreamedObject
{
public:
    enum class Shape
    {
        /// An object of records under their keys.
        Map,
        /// An array of records.
        List
    };

    /// Where an element of a streamed member sits.
    struct Element
    {
        /// Its key in a map.
        std::string key;
        /// Its position in a list.
        qsizetype index = 0;
    };

    /// A streamed member. Every element is kept whole and handed to `value`, unless `object` is
    /// set: then an element that is an object is read by the events instead, starting with
    /// `object(element)`, which returns the reader of its events (see `ObjectReader`).
    class ObjectReader;
    struct Section
    {
        Shape shape = Shape::Map;
        /// The member begins (again): whatever an earlier occurrence handed over no longer counts.
        std::function<void()> restart;
        std::function<void(const Element&, Json)> value;
        std::function<ObjectReader*(const Element&)> object;
        /// The object read by the reader `object` returned has ended.
        std::function<void(const Element&)> objectEnded;
        /// When set, an element that is an object is handed over as its text instead, from its
        /// opening to its closing brace, to be read elsewhere. Only its brackets and strings have
        /// been matched: whoever reads it must read it strictly, at the depth of an element.
        std::function<void(const Element&, QByteArrayView)> objectText;
    };

    /// Reads the members of one object from its events, after its opening brace; the `close`
    /// that ends the object returns true.
    class ObjectReader
    {
    public:
        virtual ~ObjectReader();
        virtual void key(std::string& name) = 0;
        virtual void value(Json scalar) = 0;
        virtual void string(std::string& text) = 0;
        virtual void open(bool object) = 0;
        virtual bool close() = 0;
    };

    /// Streams the member `name` when its value has the section's shape; given any other value it
    /// is kept whole instead, so that the caller reports it as a document tree would.
    void addSection(std::string name, Section section);
    /// Keeps the member whole in `values()`; members neither kept nor streamed are passed over.
    void keep(std::string name);

    /// Parses the text. Throws `DecodeError` for text that is not JSON, nested too deeply, or whose
    /// top level is not an object.
    void parse(QByteArrayView text);
    /// Parses what the device holds from its position on, read a chunk at a time, so that the
    /// text is never in memory whole. A read that fails throws `DecodeError` as well.
    void parse(QIODevice& device);

    /// Whether the last occurrence of the member was streamed.
    bool streamed(const std::string& name) const;
    /// The members kept whole, the last occurrence of each.
    const Json& values() const { return m_values; }

    // The parse events.
    bool null() { return scalar(nullptr); }
    bool boolean(bool value) { return scalar(value); }
    bool number_integer(Json::number_integer_t value) { return scalar(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return scalar(value); }
    bool number_float(Json::number_float_t value, const std::string&) { return scalar(value); }
    bool string(std::string& value);
    bool binary(Json::binary_t&) { return false; }
    bool start_object(std::size_t) { return open(true); }
    bool start_array(std::size_t) { return open(false); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(std::string& name);
    /// Whether the value about to begin, if an object, is to be handed over as its text.
    bool takesObjectText() const { return m_mode == Mode::Structure && m_section && m_section->objectText; }
    bool objectText(QByteArrayView text);

private:
    enum class Mode
    {
        // Between top-level members, or between the elements of a streamed member.
        Structure,
        // Building a value kept whole.
        Capturing,
        // Handing events to an object reader.
        Reading,
        // Passing over a value nobody needs.
        Skipping
    };

    void read(TextEvents& events, QIODevice* device);
    bool scalar(Json value);
    bool open(bool object);
    bool close();
    void startMember(bool container, bool object);
    void elementDone();

    QHash<QString, Section> m_sections;
    QSet<QString> m_kept;
    QHash<QString, bool> m_streamed;
    Json m_values = Json::object();
    bool m_rootSeen = false;
    int m_depth = 0;
    Mode m_mode = Mode::Structure;
    int m_modeDepth = 0;
    std::string m_member;
    const Section* m_section = nullptr;
    Element m_element;
    JsonCapture m_capture;
    ObjectReader* m_reader = nullptr;
    QString m_failure;
};
