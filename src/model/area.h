#pragma once

#include "jsoncodec.h"

#include <QObject>
#include <array>

namespace AreaEnum {
Q_NAMESPACE

/// The tag of a task: work or personal.
enum class Area
{
    Work,
    Perso
};
Q_ENUM_NS(Area)

/// Hashes the JSON string of the case.
size_t qHash(Area value, size_t seed = 0);

} // namespace AreaEnum

using AreaEnum::Area;

template <> struct JsonEnumNames<Area>
{
    static constexpr std::pair<Area, std::string_view> values[] = {
        {Area::Work, "work"},
        {Area::Perso, "perso"},
    };
};

/// Every case, in declaration order.
inline constexpr std::array allAreas{Area::Work, Area::Perso};
