#pragma once

// The calendar units of a relative age, largest first: the order in which a difference is looked for.
enum class DateUnit { Year, Month, Week, Day, Hour, Minute, Second };

inline constexpr int kDateUnitCount = 7;
