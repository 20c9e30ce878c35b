#pragma once

// Every key the game reads or writes in the player's cloud key-value store. Keys are case-sensitive.
namespace CloudKeys {

// Decimal integer text.
inline constexpr const char* UpgradePoints = "UpgradePoints";
inline constexpr const char* UpgradeLevel = "UpgradeLevel";
// A JSON array of text: the ids of the most recent batches of earned upgrade points that the stored
// "UpgradePoints" holds, saved with it (see PendingUpgradePoints).
inline constexpr const char* UpgradePointsBatches = "UpgradePointsBatches";
// Decimal integer text: the best wave reached, counted from 0.
inline constexpr const char* MaxWave = "MaxWave";
// The nickname as typed.
inline constexpr const char* NickName = "NickName";
// A boolean saved as itself.
inline constexpr const char* EverSeenIntro = "EverSeenIntro";
// Decimal integer text: sword and shield boosts left.
inline constexpr const char* Boost1 = "iap_boost1";
inline constexpr const char* Boost2 = "iap_boost2";
// "True" once the bronze, silver or gold supporter tier is bought (the key is the product id).
inline constexpr const char* SupportProject1 = "support_project1";
inline constexpr const char* SupportProject2 = "support_project2";
inline constexpr const char* SupportProject3 = "support_project3";
// The copy of the Google profile, as text.
inline constexpr const char* Email = "Email";
inline constexpr const char* FamilyName = "Family_Name";
inline constexpr const char* GivenName = "Given_Name";
inline constexpr const char* Name = "Name";
inline constexpr const char* Language = "Language";
inline constexpr const char* Picture = "Picture";
// Debug keys: decimal integer text, and "Data saved".
inline constexpr const char* Level = "level";
inline constexpr const char* MyKey = "MyKey";
// The world snapshot, one JSON document.
inline constexpr const char* All = "all";

}  // namespace CloudKeys
