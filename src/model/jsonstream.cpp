#include "jsonstream.h"

using namespace Qt::StringLiterals;

// ---- JsonCapture -------------------------------------------------------------------------------

void JsonCapture::scalar(Json value)
{
    m_stack.clear();
    m_tree = std::move(value);
}

void JsonCapture::open(Json container)
{
    m_tree = std::move(container);
    m_stack.assign(1, &m_tree);
}

bool JsonCapture::close()
{
    m_stack.pop_back();
    return m_stack.empty();
}

Json JsonCapture::take()
{
    m_stack.clear();
    return std::exchange(m_tree, Json());
}

Json& JsonCapture::insert(Json value)
{
    Json& parent = *m_stack.back();
    if (parent.is_object())
        return parent[m_key] = std::move(value);
    parent.push_back(std::move(value));
    return parent.back();
}

// ---- StreamedObject ----------------------------------------------------------------------------

StreamedObject::ObjectReader::~ObjectReader() = default;

void StreamedObject::addSection(std::string name, Section section)
{
    m_sections.insert(JsonCodec::toQString(name), std::move(section));
}

void StreamedObject::keep(std::string name)
{
    m_kept.insert(JsonCodec::toQString(name));
}

void StreamedObject::parse(QByteArrayView text)
{
    if (!Json::sax_parse(text.begin(), text.end(), this))
        throw DecodeError(m_failure.isEmpty() ? u"malformed JSON"_s : m_failure);
}

namespace {

// A device's bytes for the parser, read a chunk at a time: the iterators share one buffer, and an
// iterator is at the end once the device has nothing more to give.
class DeviceBytes
{
public:
    explicit DeviceBytes(QIODevice& device)
        : m_device(device)
    { }

    class iterator
    {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = char;
        using difference_type = std::ptrdiff_t;
        using pointer = const char*;
        using reference = const char&;

        iterator() = default;
        explicit iterator(DeviceBytes* source)
            : m_source(source)
        { }
        reference operator*() const { return m_source->m_buffer[m_source->m_at]; }
        iterator& operator++()
        {
            ++m_source->m_at;
            return *this;
        }
        friend bool operator==(const iterator& a, const iterator& b) { return a.atEnd() == b.atEnd(); }

    private:
        bool atEnd() const { return !m_source || m_source->exhausted(); }
        DeviceBytes* m_source = nullptr;
    };

    iterator begin() { return iterator(this); }
    iterator end() { return iterator(); }
    bool failed() const { return m_failed; }

private:
    bool exhausted()
    {
        if (m_at < m_buffer.size())
            return false;
        if (m_failed)
            return true;
        m_buffer.resize(chunk);
        const qint64 read = m_device.read(m_buffer.data(), chunk);
        m_failed = read < 0;
        m_buffer.resize(std::max<qint64>(read, 0));
        m_at = 0;
        return m_buffer.isEmpty();
    }

    static constexpr qsizetype chunk = 1 << 16;
    QIODevice& m_device;
    QByteArray m_buffer;
    qsizetype m_at = 0;
    bool m_failed = false;
};

} // namespace

void StreamedObject::parse(QIODevice& device)
{
    DeviceBytes bytes(device);
    const bool parsed = Json::sax_parse(bytes.begin(), bytes.end(), this);
    if (bytes.failed())
        throw DecodeError(u"the file could not be read: "_s + device.errorString());
    if (!parsed)
        throw DecodeError(m_failure.isEmpty() ? u"malformed JSON"_s : m_failure);
}

bool StreamedObject::streamed(const std::string& name) const
{
    return m_streamed.value(JsonCodec::toQString(name), false);
}

bool StreamedObject::parse_error(std::size_t, const std::string&, const Json::exception& error)
{
    m_failure = u"malformed JSON: "_s + QString::fromUtf8(error.what());
    return false;
}

bool StreamedObject::key(std::string& name)
{
    switch (m_mode) {
    case Mode::Reading:
        m_reader->key(name);
        return true;
    case Mode::Capturing:
        m_capture.key(std::move(name));
        return true;
    case Mode::Skipping:
        return true;
    case Mode::Structure:
        break;
    }
    if (m_section)
        m_element.key = std::move(name);
    else
        m_member = std::move(name);
    return true;
}

bool StreamedObject::string(std::string& value)
{
    if (m_mode == Mode::Reading) {
        m_reader->string(value);
        return true;
    }
    return scalar(std::move(value));
}

bool StreamedObject::scalar(Json value)
{
    switch (m_mode) {
    case Mode::Reading:
        m_reader->value(std::move(value));
        return true;
    case Mode::Capturing:
        m_capture.add(std::move(value));
        return true;
    case Mode::Skipping:
        return true;
    case Mode::Structure:
        break;
    }
    if (!m_rootSeen) {
        m_failure = u"expected an object"_s;
        return false;
    }
    if (m_section) {
        m_section->value(m_element, std::move(value));
        elementDone();
        return true;
    }
    startMember(false, false);
    if (m_mode == Mode::Capturing)
        m_values[m_member] = std::move(value);
    m_mode = Mode::Structure;
    return true;
}

bool StreamedObject::open(bool object)
{
    if (++m_depth > maxJsonDepth) {
        m_failure = u"malformed JSON: nested deeper than %1 levels"_s.arg(maxJsonDepth);
        return false;
    }
    switch (m_mode) {
    case Mode::Reading:
        m_reader->open(object);
        return true;
    case Mode::Capturing:
        m_capture.nest(object ? Json::object() : Json::array());
        return true;
    case Mode::Skipping:
        return true;
    case Mode::Structure:
        break;
    }
    if (!m_rootSeen) {
        if (!object) {
            m_failure = u"expected an object"_s;
            return false;
        }
        m_rootSeen = true;
        return true;
    }
    if (m_section) {
        if (object && m_section->object) {
            m_reader = m_section->object(m_element);
            m_mode = Mode::Reading;
        } else {
            m_capture.open(object ? Json::object() : Json::array());
            m_mode = Mode::Capturing;
        }
        m_modeDepth = m_depth;
        return true;
    }
    startMember(true, object);
    if (m_mode == Mode::Capturing)
        m_capture.open(object ? Json::object() : Json::array());
    m_modeDepth = m_depth;
    return true;
}

bool StreamedObject::close()
{
    const int closing = m_depth--;
    switch (m_mode) {
    case Mode::Reading:
        if (m_reader->close())
            elementDone();
        return true;
    case Mode::Capturing:
        if (!m_capture.close())
            return true;
        if (m_section) {
            m_section->value(m_element, m_capture.take());
            elementDone();
        } else {
            m_values[m_member] = m_capture.take();
            m_mode = Mode::Structure;
        }
        return true;
    case Mode::Skipping:
        if (closing == m_modeDepth)
            m_mode = Mode::Structure;
        return true;
    case Mode::Structure:
        break;
    }
    // The end of a streamed member, or of the whole document.
    m_section = nullptr;
    return true;
}

// A top-level member begins: a section streamed element by element, a value kept whole, or one
// passed over.
void StreamedObject::startMember(bool container, bool object)
{
    m_values.erase(m_member);
    const QString name = JsonCodec::toQString(m_member);
    const auto section = m_sections.constFind(name);
    if (section == m_sections.cend()) {
        m_mode = m_kept.contains(name) ? Mode::Capturing : Mode::Skipping;
        return;
    }
    if (section->restart)
        section->restart();
    const bool streams = container && object == (section->shape == Shape::Map);
    m_streamed.insert(name, streams);
    if (streams) {
        m_section = &*section;
        m_element = Element();
        m_mode = Mode::Structure;
        return;
    }
    m_mode = Mode::Capturing;
}

void StreamedObject::elementDone()
{
    if (m_mode == Mode::Reading && m_section->objectEnded)
        m_section->objectEnded(m_element);
    m_mode = Mode::Structure;
    m_reader = nullptr;
    ++m_element.index;
}
