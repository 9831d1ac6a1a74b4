#pragma once
// Where RE_Kenshi is published: a repository on GitHub. Its addresses join it to the GitHub hosts
// of runtime/endpoints.h, so pointing those at a test server moves them too.

#include <string>
#include <string_view>

namespace tallowbox::kenshi {

// The owner account of the RE_Kenshi repository.
inline constexpr std::string_view kReKenshiOwner = "BFrizzleFoShizzle";

// "<owner>/RE_Kenshi", as GitHub's addresses name the repository.
inline std::string re_kenshi_repository() { return std::string(kReKenshiOwner) + "/RE_Kenshi"; }

}  // namespace tallowbox::kenshi
