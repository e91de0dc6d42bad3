// Small pieces for fake programs written as /bin/sh scripts: quoting a
// text as one shell word, escaping bytes for printf, and reading back the
// arguments a fake recorded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brelquin {

// `text` as one single-quoted /bin/sh word, whatever it holds.
std::string sh_quote(std::string_view text);

// `bytes` as a printf format that prints exactly those bytes: every byte
// as a three-digit octal escape.
std::string printf_octal(std::string_view bytes);

// A script line that writes the script's arguments into `file`, each one
// followed by a NUL byte, so arguments holding line feeds survive.
std::string record_args_to(const std::string& file);

// The arguments recorded by record_args_to; empty when the file is missing.
std::vector<std::string> recorded_args(const std::string& file);

}  // namespace brelquin
