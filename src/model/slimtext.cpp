#include "slimtext.h"

#include <algorithm>

auto SlimText::copied(QStringView text) -> Data*
{
    if (text.isEmpty())
        return nullptr;
    // KeepSize: the block's capacity is then exactly the length, which is how the length is read back.
    const auto allocated = Data::allocate(text.size(), QArrayData::KeepSize);
    Data* data = allocated.first;
    if (!data)
        qBadAlloc();
    // Written through the block's own pointer, never the one allocate() returns: that one is marked
    // as malloc's, and as it does not leave this function the compiler may drop stores made through it.
    char16_t* start = characters(data);
    Q_ASSERT(start == allocated.second && data->alloc == text.size());
    std::copy_n(text.utf16(), text.size(), start);
    start[text.size()] = u'\0';
    return data;
}
