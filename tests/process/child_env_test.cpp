/*
 * Checks the environment map that clean_subprocess_env() builds for a child: which variables it
 * drops, which it fills in when they are absent, and what it copies unchanged. The tests change
 * this process's real environment through scoped guards, call the function while the guards are
 * alive, and compare the returned map. As the whole process shares that one environment, the
 * expectations hold only while no other thread changes it.
 */
#include "process/child_env.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/scoped_env.h"

namespace brelquin {
namespace {

constexpr const char* kDefaultPath = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";

// Sets several variables at once for one test.
class ScopedEnvironment {
 public:
  void set(const std::string& name, const std::optional<std::string>& value) {
    // Held by pointer, so a growing vector moves only the pointers and never the guards
    // themselves.
    guards_.push_back(std::make_unique<ScopedEnvVar>(name, value));
  }

 private:
  // The standard does not fix the order in which a vector destroys its elements, so set a name
  // only once per object.
  std::vector<std::unique_ptr<ScopedEnvVar>> guards_;
};

TEST(CleanSubprocessEnv, StripsLoaderAndPythonVariablesButKeepsPathAndLang) {
  ScopedEnvironment environment;
  environment.set("LD_LIBRARY_PATH", "/opt/bundle/lib");
  environment.set("VIRTUAL_ENV", "/opt/venv");
  environment.set("PATH", "/x/bin:/y/bin");
  environment.set("LANG", "de_DE.UTF-8");

  EnvMap env = clean_subprocess_env();
  EXPECT_FALSE(env.contains("LD_LIBRARY_PATH"));
  EXPECT_FALSE(env.contains("VIRTUAL_ENV"));
  EXPECT_EQ(env.at("PATH"), "/x/bin:/y/bin");
  EXPECT_EQ(env.at("LANG"), "de_DE.UTF-8");
}

TEST(CleanSubprocessEnv, RemovesEveryStripVariableAndKeepsTheRest) {
  ScopedEnvironment environment;
  // Each name gets a value first, so its absence afterwards proves it was removed and not merely
  // missing from the environment the tests started in.
  for (const char* name : _STRIP_VARS) environment.set(name, "set-by-test");
  environment.set("BRELQUIN_TEST_KEEP", "kept value");

  EnvMap env = clean_subprocess_env();
  for (const char* name : _STRIP_VARS) EXPECT_FALSE(env.contains(name)) << name;
  EXPECT_EQ(env.at("BRELQUIN_TEST_KEEP"), "kept value");
}

struct DefaultCase {
  const char* name;
  std::optional<std::string> path;
  std::optional<std::string> lang;
  std::string expected_path;
  std::string expected_lang;
};

TEST(CleanSubprocessEnv, FillsPathAndLangOnlyWhenAbsent) {
  // An empty value counts as present: PATH="" comes back as "", and only nullopt, an unset
  // variable, brings the default.
  const DefaultCase cases[] = {
      {"both absent", std::nullopt, std::nullopt, kDefaultPath, "C.UTF-8"},
      {"empty PATH stays", "", std::nullopt, "", "C.UTF-8"},
      {"empty LANG stays", std::nullopt, "", kDefaultPath, ""},
      {"both present", "/only/here", "fr_FR.UTF-8", "/only/here", "fr_FR.UTF-8"},
  };
  for (const DefaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnvVar path("PATH", c.path);
    ScopedEnvVar lang("LANG", c.lang);
    EnvMap env = clean_subprocess_env();
    EXPECT_EQ(env.at("PATH"), c.expected_path);
    EXPECT_EQ(env.at("LANG"), c.expected_lang);
  }
}

TEST(CleanSubprocessEnv, LeavesOtherLocaleVariablesAlone) {
  ScopedEnvironment environment;
  environment.set("LANG", std::nullopt);
  // LC_ALL takes precedence over LANG when a program picks its locale, yet LANG is still filled in
  // beside it.
  environment.set("LC_ALL", "fr_FR.UTF-8");
  environment.set("LC_CTYPE", std::nullopt);

  EnvMap env = clean_subprocess_env();
  EXPECT_EQ(env.at("LANG"), "C.UTF-8");
  EXPECT_EQ(env.at("LC_ALL"), "fr_FR.UTF-8");
  EXPECT_FALSE(env.contains("LC_CTYPE"));
}

TEST(CleanSubprocessEnv, CopiesTheWholeEnvironmentOtherwise) {
  ScopedEnvironment environment;
  environment.set("PATH", "/p");
  environment.set("LANG", "C");
  environment.set("BRELQUIN_TEST_EQUALS", "a=b=c");

  EnvMap expected;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    // Only the first '=' separates name from value: BRELQUIN_TEST_EQUALS=a=b=c has the value
    // a=b=c.
    std::size_t equals = text.find('=');
    ASSERT_NE(equals, std::string_view::npos);
    expected.emplace(text.substr(0, equals), text.substr(equals + 1));
  }
  // PATH and LANG were set above, so no default is added and the strip list is the only difference
  // left.
  for (const char* name : _STRIP_VARS) expected.erase(name);

  EXPECT_EQ(clean_subprocess_env(), expected);
}

TEST(CleanSubprocessEnv, ReturnsAFreshMapEachCall) {
  ScopedEnvVar variable("BRELQUIN_TEST_FRESH", "first");
  EnvMap first = clean_subprocess_env();
  // Edits one key and adds another, so a map shared between calls would show up in the second
  // result either way.
  first["BRELQUIN_TEST_FRESH"] = "changed by caller";
  first["BRELQUIN_TEST_ADDED"] = "x";

  ScopedEnvVar changed("BRELQUIN_TEST_FRESH", "second");
  EnvMap second = clean_subprocess_env();
  EXPECT_EQ(second.at("BRELQUIN_TEST_FRESH"), "second");
  EXPECT_FALSE(second.contains("BRELQUIN_TEST_ADDED"));
}

}  // namespace
}  // namespace brelquin
