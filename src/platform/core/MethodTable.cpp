/*
 * Compares a call's arguments with an entry by count and exact type name, writing the error text
 * only on a mismatch.
 */
#include "platform/core/MethodTable.h"

#include <cstring>

namespace platform {

bool MethodTable::Matches(const Entry& entry, const ValueList& args, std::string& error) {
    bool ok = entry.parameterTypes.size() == args.size();
    // A wrong count leaves ok false, so neither list is indexed past its end.
    for (size_t i = 0; ok && i < args.size(); ++i) {
        ok = std::strcmp(entry.parameterTypes[i], ValueTypeName(args[i])) == 0;
    }
    if (!ok) {
        std::string expected = "(";
        for (size_t i = 0; i < entry.parameterTypes.size(); ++i) {
            if (i) expected += ", ";
            expected += entry.parameterTypes[i];
        }
        error = "expects " + expected + ") but got " + DescribeValues(args);
    }
    return ok;
}

}  // namespace platform
