#include "ipc/answer.h"

namespace tallowbox::ipc {

Answer value_answer(std::string compact_json) { return {Answer::Kind::kValue, std::move(compact_json)}; }

Answer error_answer(const CommandError& error) { return {Answer::Kind::kError, serialize_command_error(error).dump()}; }

Answer refusal_answer(std::string text) { return {Answer::Kind::kRefusal, std::move(text)}; }

}  // namespace tallowbox::ipc
