#pragma once
// The program icon IDI_MAIN: one icon with images of 16, 24, 32, 48, 64, 72,
// 96 and 128 pixels, compiled into the program.

#include <QIcon>
#include <array>

inline constexpr std::array<int, 8> kIconSizes = {16, 24, 32, 48, 64, 72, 96, 128};

QIcon ProgramIcon();
