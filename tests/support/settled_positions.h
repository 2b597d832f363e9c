// Holding a lexer that notes positions lazily against a reference that
// notes every token as it reads it: the parse stack's top context (line,
// column, token length, last token) and what was printed, after each token,
// the end or a failure.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "common/format.h"
#include "support/test_env.h"

namespace vexmoor::testing {

// A file context that starts at `line` and `column`, as the context of a
// text embedded in another one does.
struct PositionStack {
  PositionStack(const char* file, int line, int column) {
    c.common.parse.push_file_context(file);
    c.common.parse.top_context()->line = line;
    c.common.parse.top_context()->column = column;
  }
  std::string context() {
    const ParseContext& at = *c.common.parse.top_context();
    return format("%d:%d:%d:[%s]", at.line, at.column, at.token_length, at.last_token.c_str());
  }
  std::string state() { return context() + c.console.str(); }
  CapturedCommon c;
};

// The states after each token (the last after the end or the failure, with
// the failure's message), by the reference, whose next() is false at the end.
template <class Reference>
std::vector<std::string> noted_states(const char* file, std::string_view text, int line,
                                      int column) {
  PositionStack s(file, line, column);
  Reference lexer(s.c.common.parse, text);
  std::vector<std::string> states;
  try {
    while (lexer.next()) states.push_back(s.state());
    states.push_back(s.state());
  } catch (const SyntaxFailure& failure) {
    states.push_back(s.state() + failure.what());
  }
  return states;
}

// The same by the lazy lexer, settled after every `every`-th token and at
// the end ("" for the states not settled); `at_end(lexer)` reads a token and
// tells whether it was the end.
template <class Lexer, class AtEnd>
std::vector<std::string> settled_states(const char* file, std::string_view text, int line,
                                        int column, size_t every, AtEnd at_end) {
  PositionStack s(file, line, column);
  Lexer lexer(s.c.common.parse, text);
  std::vector<std::string> states;
  try {
    for (size_t n = 1;; ++n) {
      bool end = at_end(lexer);
      if (end || n % every == 0) {
        lexer.settle();
        states.push_back(s.state());
      } else {
        states.push_back("");
      }
      if (end) break;
    }
  } catch (const SyntaxFailure& failure) {
    lexer.settle();  // no-op: the lexer settled before it failed
    states.push_back(s.state() + failure.what());
  }
  return states;
}

template <class Reference, class Lexer, class AtEnd>
void expect_settled_as_noted(const char* file, std::string_view text, int line, int column,
                             std::initializer_list<size_t> everies, AtEnd at_end) {
  std::vector<std::string> noted = noted_states<Reference>(file, text, line, column);
  for (size_t every : everies) {
    SCOPED_TRACE(format("[%s] from %d:%d, settled every %zu", std::string(text).c_str(), line,
                        column, every));
    std::vector<std::string> settled =
        settled_states<Lexer>(file, text, line, column, every, at_end);
    ASSERT_EQ(settled.size(), noted.size());
    for (size_t i = 0; i < noted.size(); ++i)
      if (!settled[i].empty()) {
        ASSERT_EQ(settled[i], noted[i]) << "after token " << i + 1;
      }
  }
}

// Texts put together from `pieces` that move positions in their own ways,
// in an order drawn from `seed`: `rounds` texts of 1 to 30 pieces.
template <size_t N>
std::vector<std::string> mixed_texts(const std::array<std::string_view, N>& pieces,
                                     uint32_t seed, int rounds) {
  auto draw = [&](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  std::vector<std::string> texts;
  for (int round = 0; round < rounds; ++round) {
    std::string text;
    for (uint32_t n = 1 + draw(30); n > 0; --n) text += pieces[draw(N)];
    texts.push_back(std::move(text));
  }
  return texts;
}

}  // namespace vexmoor::testing
