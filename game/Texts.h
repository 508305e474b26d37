// The game's own user-visible texts (UTF-8).
#pragma once

namespace dotrun::texts {

// Fixed UTF-8 string literals as inline constants, shared by every file that includes them.
inline constexpr const char *AppTitle = "Dotrun";
inline constexpr const char *NamePrompt = "Введите своё имя:";
inline constexpr const char *CaptionStart = "Старт (F2)";
inline constexpr const char *CaptionStop = "Стоп (F2)";
inline constexpr const char *GameOver = "Game Over";
// This ends and the suffix begins with a space, so a bare number fits between.
inline constexpr const char *LivesLeftPrefix = "Осталось ";
inline constexpr const char *LivesLeftSuffix = " жизнь(и).";
inline constexpr const char *LevelPrefix = "Уровень: ";

}  // namespace dotrun::texts
