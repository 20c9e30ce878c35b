/*
 * Turns the three identity enumerations into text through one switch each. The returned views
 * point at string literals, so they stay valid for the whole run and callers need not copy them.
 */
#include "npc/conversation/NpcIdentity.h"

// A value outside the enumeration (a bad authored number) reads "Unknown".
std::string_view NameOf(Occupation occupation) {
    // Without a default case, a compiler that warns about unhandled enumerators can point at a
    // newly added one here.
    switch (occupation) {
        case Occupation::Electrician: return "Electrician";
        case Occupation::Taxi_Driver: return "Taxi_Driver";
        case Occupation::Software_Engineer: return "Software_Engineer";
        case Occupation::Drug_Dealer: return "Drug_Dealer";
        case Occupation::Hardware_Hacker: return "Hardware_Hacker";
    }
    return "Unknown";
}

std::string_view NameOf(Talent talent) {
    switch (talent) {
        case Talent::Painting: return "Painting";
        case Talent::Dancing: return "Dancing";
        case Talent::Magic: return "Magic";
        case Talent::Brain_Control: return "Brain_Control";
    }
    // A number such as 7 matches no case and ends up here.
    return "Unknown";
}

std::string_view NameOf(Personality personality) {
    switch (personality) {
        case Personality::Cynical: return "Cynical";
        case Personality::Social: return "Social";
        case Personality::Political: return "Political";
        case Personality::Opportunist: return "Opportunist";
        case Personality::Artistic: return "Artistic";
    }
    return "Unknown";
}
