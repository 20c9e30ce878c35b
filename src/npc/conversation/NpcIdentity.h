#pragma once

#include <string_view>

// What an NPC is; the member names go into the conversation prompt as they are written.
enum class Occupation { Electrician = 0, Taxi_Driver = 1, Software_Engineer = 2, Drug_Dealer = 3, Hardware_Hacker = 4 };
enum class Talent { Painting = 0, Dancing = 1, Magic = 2, Brain_Control = 3 };
enum class Personality { Cynical = 0, Social = 1, Political = 2, Opportunist = 3, Artistic = 4 };

std::string_view NameOf(Occupation occupation);
std::string_view NameOf(Talent talent);
std::string_view NameOf(Personality personality);
