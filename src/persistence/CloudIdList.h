#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

// A list of ids kept in the cloud store under one key, as a JSON array of strings, beside the value
// it vouches for: a grant or a batch of points whose id is in the list is already in that value, even
// when the answer to the save that put it there was lost.
namespace CloudIdList {

// The ids stored under `key` among the loaded values; a value that is not a list is logged with
// `damagedMessage` and counts as empty.
std::vector<std::string> Read(const std::map<std::string, std::string>& loaded, const std::string& key,
                              const std::string& damagedMessage);

// `stored` followed by `added`, the oldest dropped beyond `kept` (never fewer than `added`: each of
// them must be found if the answer to their save is lost).
std::vector<std::string> Append(std::vector<std::string> stored, const std::vector<std::string>& added,
                                size_t kept);

// The text stored for a list.
std::string Text(const std::vector<std::string>& ids);

}  // namespace CloudIdList
