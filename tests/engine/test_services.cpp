// Notification centre, key-value store and files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "eng/Clock.h"
#include "eng/FileUtils.h"
#include "eng/Log.h"
#include "eng/NotificationCenter.h"
#include "eng/UserDefault.h"

namespace fs = std::filesystem;

namespace {

using eng::NotificationCenter;
using eng::NotificationPayload;

// ---------------------------------------------------------------------------------------------
// NotificationCenter

class Notifications : public ::testing::Test {
 public:  // the case tables below reach in from lambdas
  // The centre is a singleton, so registrations would outlive the test. Their handlers refer to
  // this fixture, and they have to be gone before it is.
  void TearDown() override { NotificationCenter::destroyInstance(); }
  // Fetched anew on each call rather than stored, because one test destroys the instance between
  // its cases and a kept pointer would dangle.
  NotificationCenter* nc() { return NotificationCenter::getInstance(); }
  // Observers are identified by address only; these stand in for nodes.
  int a_ = 0, b_ = 0, c_ = 0, d_ = 0;
  // Handlers append a tag here when they run, so comparing the whole vector checks who was called,
  // how often and in what order.
  std::vector<std::string> calls_;
};

TEST_F(Notifications, CallsObserversOfTheNameInRegistrationOrderWithThePayload) {
  // b registers before a, although a_ is declared first and has the lower address. The expected
  // "b5", "a5" therefore shows registration order and could not come from sorting by pointer.
  nc()->addObserver(&b_, "n", [&](const NotificationPayload& p) { calls_.push_back("b" + std::to_string(p.asInt())); });
  nc()->addObserver(&a_, "n", [&](const NotificationPayload& p) { calls_.push_back("a" + std::to_string(p.asInt())); });
  nc()->addObserver(&c_, "other", [&](const NotificationPayload&) { calls_.push_back("c"); });
  nc()->addObserver(&d_, "text", [&](const NotificationPayload& p) {
    // The "!" would appear if a text payload also claimed to hold an integer; the expected
    // "d:hello" rules that out.
    calls_.push_back("d:" + p.asText() + (p.hasInt() ? "!" : ""));
  });
  nc()->postNotification("n", 5);
  nc()->postNotification("text", "hello");
  // A post that nobody listens to still enters the post log, which is why three entries are
  // expected after two kinds of handler ran.
  nc()->postNotification("nobody");
  EXPECT_EQ(calls_, (std::vector<std::string>{"b5", "a5", "d:hello"}));
  ASSERT_EQ(nc()->postLog().size(), 3u);
  EXPECT_EQ(nc()->postLog()[0].name, "n");
  EXPECT_EQ(nc()->postLog()[0].payload.asInt(), 5);
  EXPECT_EQ(nc()->postLog()[1].payload.asText(), "hello");
  EXPECT_TRUE(nc()->postLog()[2].payload.empty());
  nc()->clearPostLog();
  // Switching recording off concerns the log alone, and the log was emptied first, so any entry
  // found afterwards must come from the post below.
  nc()->setRecordPosts(false);
  nc()->postNotification("n", 1);
  EXPECT_TRUE(nc()->postLog().empty());
}

TEST_F(Notifications, OneRegistrationPerObserverAndName) {
  EXPECT_TRUE(nc()->addObserver(&a_, "n", [&](const NotificationPayload&) { calls_.push_back("first"); }));
  // The pair of observer and name is the key. A second handler for the same pair is refused with
  // false and the first one stays in place, as the single "first" below shows; the same observer
  // under "m" is a different pair.
  EXPECT_FALSE(nc()->addObserver(&a_, "n", [&](const NotificationPayload&) { calls_.push_back("second"); }));
  EXPECT_TRUE(nc()->addObserver(&a_, "m", [&](const NotificationPayload&) { calls_.push_back("m"); }));
  EXPECT_FALSE(nc()->addObserver(&b_, "n", nullptr));
  nc()->postNotification("n");
  EXPECT_EQ(calls_, (std::vector<std::string>{"first"}));
  EXPECT_EQ(nc()->observerCount("n"), 1u);
  // The return value counts registrations, not observers: a_ held "n" and "m", hence 2.
  EXPECT_EQ(nc()->removeAllObservers(&a_), 2);
  EXPECT_EQ(nc()->observerCount("n"), 0u);
  EXPECT_FALSE(nc()->hasObserver(&a_, "m"));
  // After removal the same observer may register again.
  EXPECT_TRUE(nc()->addObserver(&a_, "n", [&](const NotificationPayload&) { calls_.push_back("again"); }));
  nc()->postNotification("n");
  EXPECT_EQ(calls_.back(), "again");
}

// Each case: what observer a's handler does during the first post of "n" (a, b, c registered in
// that order), and who is called in that post and in a second post.
TEST_F(Notifications, RegistrationChangesDuringAPost) {
  // The rules shown by the table: removal takes effect at once, even for an observer whose turn in
  // the running post has not come, while an addition waits for the next post. Removing c and
  // adding it again makes a new registration, so the first post gives a, b and the second a, b,
  // c2.
  struct Case {
    const char* what;
    std::function<void(Notifications&)> duringA;
    std::vector<std::string> firstPost;
    std::vector<std::string> secondPost;
  };
  // The name is captured by value because the handler outlives this call; the fixture is captured
  // by reference and outlives the centre that holds the handler.
  auto rec = [](Notifications& t, std::string n) {
    return [&t, n](const NotificationPayload&) { t.calls_.push_back(n); };
  };
  std::vector<Case> cases = {
      {"a removes itself", [](Notifications& t) { t.nc()->removeObserver(&t.a_, "n"); }, {"a", "b", "c"}, {"b", "c"}},
      {"a removes a later observer",
       [](Notifications& t) { t.nc()->removeObserver(&t.c_, "n"); },
       {"a", "b"},
       {"a", "b"}},
      {"a removes all of c", [](Notifications& t) { t.nc()->removeAllObservers(&t.c_); }, {"a", "b"}, {"a", "b"}},
      {"a adds d",
       [rec](Notifications& t) { t.nc()->addObserver(&t.d_, "n", rec(t, "d")); },
       {"a", "b", "c"},
       {"a", "b", "c", "d"}},
      {"a removes and re-adds c",
       [rec](Notifications& t) {
         t.nc()->removeObserver(&t.c_, "n");
         t.nc()->addObserver(&t.c_, "n", rec(t, "c2"));
       },
       {"a", "b"},
       {"a", "b", "c2"}},
      {"a posts n2 (nested), whose observer removes b",
       [](Notifications& t) { t.nc()->postNotification("n2"); },
       {"a", "x", "c"},
       {"a", "c"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with a fresh centre, or the handlers of the case before would answer as
    // well.
    NotificationCenter::destroyInstance();
    calls_.clear();
    // The action runs in the first post only. The second post then shows the lasting result
    // instead of repeating the change, such as a second attempt to add d.
    bool first = true;
    nc()->addObserver(&a_, "n", [&, this](const NotificationPayload&) {
      calls_.push_back("a");
      if (first) {
        first = false;
        c.duringA(*this);
      }
    });
    nc()->addObserver(&b_, "n", rec(*this, "b"));
    nc()->addObserver(&c_, "n", rec(*this, "c"));
    // This observer matters to the nested case alone, as no other case posts "n2". It removes b
    // while the outer post stands between a and b, so the outer post must go on to c: a, x, c. d_
    // can also be added under "n", since that is another pair.
    nc()->addObserver(&d_, "n2", [this](const NotificationPayload&) {
      calls_.push_back("x");
      nc()->removeObserver(&b_, "n");
    });
    nc()->postNotification("n");
    EXPECT_EQ(calls_, c.firstPost);
    calls_.clear();
    nc()->postNotification("n");
    EXPECT_EQ(calls_, c.secondPost);
  }
}

TEST_F(Notifications, HandlerThatRemovesEverythingAndDestroysItsCaptureIsSafe) {
  // The handler's own std::function (and what it captured) must outlive its call.
  auto big = std::make_shared<std::vector<int>>(1000, 7);
  nc()->addObserver(&a_, "n", [this, big](const NotificationPayload&) {
    nc()->removeAllObservers(&a_);
    nc()->removeAllObservers(&b_);
    calls_.push_back(std::to_string(big->at(999)));
  });
  nc()->addObserver(&b_, "n", [this](const NotificationPayload&) { calls_.push_back("b"); });
  // Drops the test's own reference, leaving the handler's capture as the sole owner; otherwise the
  // vector would survive in any case and the test would prove nothing.
  big.reset();
  nc()->postNotification("n");
  EXPECT_EQ(calls_, (std::vector<std::string>{"7"}));
  EXPECT_EQ(nc()->observerCount("n"), 0u);
}

TEST_F(Notifications, NestedPostOfTheSameNameSeesRegistrationsAddedByTheOuterOne) {
  int depth = 0;
  nc()->addObserver(&a_, "n", [&](const NotificationPayload& p) {
    calls_.push_back("a" + std::to_string(p.asInt()));
    // The counter lets only the first call register b and post again. The inner call finds depth
    // at 1 and just records itself, which ends the recursion after "a2".
    if (depth++ == 0) {
      nc()->addObserver(&b_, "n",
                        [&](const NotificationPayload& q) { calls_.push_back("b" + std::to_string(q.asInt())); });
      nc()->postNotification("n", 2);
    }
  });
  nc()->postNotification("n", 1);
  // The inner post runs with b registered; the outer one never calls b, added during it.
  EXPECT_EQ(calls_, (std::vector<std::string>{"a1", "a2", "b2"}));
}

// ---------------------------------------------------------------------------------------------
// Log and clock

TEST(Log, OnceMeansOncePerKeyUntilResetAndLongLinesAreWhole) {
  std::vector<std::string> lines;
  eng::setLogSink([&](const std::string& l) { lines.push_back(l); });
  // The key decides, not the text: the three messages differ in their number, yet only the one
  // with #0 comes through.
  for (int i = 0; i < 3; ++i) eng::logOnce("k", "missing %s #%d", "a.png", i);
  eng::logOnce("other", "other");
  eng::resetLogOnce();
  eng::logOnce("k", "again");
  // 2000 characters are more than a modest fixed buffer would hold, and the "|end" behind them
  // shows that the tail is not cut off.
  std::string longText(2000, 'x');
  eng::log("%s|end", longText.c_str());
  // The sink refers to the local vector, so it is taken out before the vector goes away. The reset
  // after it frees the keys used here for later tests.
  eng::setLogSink(nullptr);
  eng::resetLogOnce();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "missing a.png #0");
  EXPECT_EQ(lines[1], "other");
  EXPECT_EQ(lines[2], "again");
  EXPECT_EQ(lines[3], longText + "|end");
}

TEST(RealClock, MonotonicAndOnTheWallClock) {
  eng::RealClock clock;
  double a = clock.monotonicSeconds();
  double b = clock.monotonicSeconds();
  // Two readings may fall on the same tick, so equality is allowed; only going backwards is wrong.
  EXPECT_LE(a, b);
  int64_t now = static_cast<int64_t>(std::time(nullptr));
  // The two clocks are read one after the other in whole seconds, so a second boundary may lie
  // between them. The margin of 2 covers that.
  EXPECT_NEAR(static_cast<double>(clock.epochSeconds()), static_cast<double>(now), 2.0);
}

// ---------------------------------------------------------------------------------------------
// FileUtils

class Files : public engtest::EngineFixture {
 protected:
  eng::FileUtils* files() { return eng::FileUtils::getInstance(); }
};

TEST_F(Files, FindsNamesAlongSearchPathsAndRefusesToClimbOut) {
  // The same relative name exists under both roots with different contents, so the text that comes
  // back tells which search path was used.
  std::string inAssets = writeAsset("sub/a.txt", "first");
  fs::create_directories(tempDir_ + "/second/sub");
  std::ofstream(tempDir_ + "/second/sub/a.txt") << "second";
  std::ofstream(tempDir_ + "/second/b.txt") << "b";
  // Lies directly above both search roots, where a single "../" from either would reach it. A
  // lookup that followed the name would find a real file, so the refusals below are not mere
  // misses.
  std::ofstream(tempDir_ + "/outside.txt") << "secret";
  files()->addSearchPath(tempDir_ + "/second");
  files()->addSearchPath(tempDir_ + "/second");  // no duplicates

  EXPECT_EQ(files()->fullPathForFilename("sub/a.txt"), inAssets);  // first search path wins
  EXPECT_EQ(files()->getContents("sub/a.txt").value_or(""), "first");
  EXPECT_EQ(files()->getContents("b.txt").value_or(""), "b");
  EXPECT_EQ(files()->fullPathForFilename(inAssets), inAssets);  // absolute existing path
  // Passing true moves the folder to the front although it is already listed; without that the
  // result would still be "first".
  files()->addSearchPath(tempDir_ + "/second", true);
  EXPECT_EQ(files()->getContents("sub/a.txt").value_or(""), "second");

  // The last name holds seven bytes: "b.txt", a NUL and an x. Passed on as a C string it would end
  // at the NUL and match the existing b.txt, so the full length has to be looked at.
  struct Case {
    std::string name;
  } refused[] = {{"../outside.txt"},
                 {"sub/../../outside.txt"},
                 {"sub/.."},
                 {".."},
                 {tempDir_ + "/assets/../outside.txt"},
                 {""},
                 {"sub"} /* a folder is not a file */,
                 {"missing.txt"},
                 {tempDir_ + "/nope.txt"},
                 {std::string("b.txt\0x", 7)}};
  for (const auto& c : refused) {
    // Lookup, existence check and reading must give the same verdict on a name, or a caller could
    // be told that a file is there and then fail to read it.
    EXPECT_EQ(files()->fullPathForFilename(c.name), "") << c.name;
    EXPECT_FALSE(files()->isFileExist(c.name)) << c.name;
    EXPECT_FALSE(files()->getContents(c.name)) << c.name;
  }
  // Names merely containing dots are fine.
  writeAsset("x..y/..z", "dots");
  // Only a whole path component of ".." climbs; "x..y" and "..z" are ordinary names.
  EXPECT_EQ(files()->getContents("x..y/..z").value_or(""), "dots");
}

TEST_F(Files, WritablePathIsCreatedWithParentsAndEndsWithASlash) {
  // None of the three folders below the temporary one exists yet, and the path is passed without
  // the slash that getWritablePath() has to add, since callers append file names to it directly.
  std::string dir = tempDir_ + "/w/deeper/still";
  files()->setWritablePath(dir);
  EXPECT_EQ(files()->getWritablePath(), dir + "/");
  EXPECT_TRUE(fs::is_directory(dir));
}

// Sorted because directory iteration has no fixed order, and the tests compare whole lists. It
// lists one level only, so a folder shows up as a single name.
std::vector<std::string> listDir(const std::string& dir) {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Reads in binary, so NUL bytes and line ends come back unchanged. A file that cannot be opened
// gives an empty string, just as an empty file does.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST_F(Files, AtomicWriteReplacesWholeAndLeavesNoTemporary) {
  std::string dir = files()->getWritablePath();
  std::string path = dir + "state.bin";
  // The length is given explicitly because the NUL would end a plain literal after "a"; the bytes
  // also include 0xff, which is not valid text.
  std::string bytes("a\0b\xff", 4);
  ASSERT_TRUE(files()->writeFileAtomically(path, "old"));
  ASSERT_TRUE(files()->writeFileAtomically(path, bytes));
  EXPECT_EQ(slurp(path), bytes);
  // The exact listing is the check for leftovers: any temporary, whatever its name, would make the
  // list longer.
  EXPECT_EQ(listDir(dir), std::vector<std::string>{"state.bin"});
  // Into a folder that does not exist: refused, nothing created.
  EXPECT_FALSE(files()->writeFileAtomically(dir + "no/such/dir/f", "x"));
  // Over a folder: the rename fails, the folder is untouched and the temporary is gone.
  fs::create_directories(dir + "adir/inner");
  EXPECT_FALSE(files()->writeFileAtomically(dir + "adir", "x"));
  EXPECT_TRUE(fs::is_directory(dir + "adir/inner"));
  EXPECT_EQ(listDir(dir), (std::vector<std::string>{"adir", "state.bin"}));
}

// A write that fails half way (here: the disk is "full" for this process) keeps the old content.
TEST_F(Files, AtomicWriteThatFailsMidwayKeepsTheOldContent) {
  std::string dir = files()->getWritablePath();
  std::string path = dir + "state.txt";
  ASSERT_TRUE(files()->writeFileAtomically(path, "old content"));
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // By default, going over the file size limit kills the process with SIGXFSZ. With the signal
  // ignored, the write fails with an error instead, which is the path under test.
  auto prevHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
  // soft one again. 16 bytes is far below the 4096 to be written, so the write breaks off part
  // way.
  small.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool ok = files()->writeFileAtomically(path, std::string(4096, 'n'));
  // Limit and signal handler are restored before anything is checked, so that neither a failure
  // report nor a later test has to write under the 16-byte limit.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, prevHandler);
  EXPECT_FALSE(ok);
  EXPECT_EQ(slurp(path), "old content");
  EXPECT_EQ(listDir(dir), std::vector<std::string>{"state.txt"});
}

// ---------------------------------------------------------------------------------------------
// UserDefault

class Settings : public engtest::EngineFixture {
 protected:
  eng::UserDefault* ud() { return eng::UserDefault::getInstance(); }
  std::string dir() { return eng::FileUtils::getInstance()->getWritablePath(); }
  // The store's file inside the writable folder. Tests use it to check whether it exists, to plant
  // damaged bytes and to put a folder in its place.
  std::string file() { return dir() + "UserDefault.xml"; }
};

TEST_F(Settings, AbsentKeysReadTheDefaults) {
  EXPECT_FALSE(ud()->getBoolForKey("nope"));
  EXPECT_TRUE(ud()->getBoolForKey("nope", true));
  EXPECT_EQ(ud()->getIntegerForKey("nope"), 0);
  EXPECT_EQ(ud()->getIntegerForKey("nope", 9), 9);
  EXPECT_EQ(ud()->getFloatForKey("nope"), 0.0f);
  EXPECT_EQ(ud()->getDoubleForKey("nope", 2.5), 2.5);
  EXPECT_EQ(ud()->getStringForKey("nope"), "");
  EXPECT_EQ(ud()->getStringForKey("nope", "d"), "d");
  EXPECT_FALSE(ud()->hasKey("nope"));
  EXPECT_FALSE(fs::exists(file()));  // reading never creates the file
}

TEST_F(Settings, TypedValuesAndAwkwardTextSurviveFlushAndReload) {
  // Holds what XML text handles badly: markup, a CDATA end, and the control characters \x01 and
  // \x1f, which XML 1.0 does not allow even as references. A conforming parser also turns a bare
  // \r into \n. The store therefore needs an encoding of its own for such bytes, in keys as well
  // as values.
  const std::string weird = "<a & \"b\" 'c'>\n\ttab \x01\x1f\r 黑体 </string></key> &amp; ]]>";
  const std::string nul("x\0y", 3);
  ud()->setBoolForKey("flag", true);
  ud()->setBoolForKey("off", false);
  ud()->setIntegerForKey("int", -2147483647 - 1);
  ud()->setIntegerForKey("big", 2147483647);
  ud()->setFloatForKey("f", 0.1f);
  // The sum is 0.30000000000000004, not 0.3. It needs 17 significant digits to come back as the
  // same double, and the checks below compare exactly.
  ud()->setDoubleForKey("d", 0.1 + 0.2);
  ud()->setStringForKey("s", weird);
  ud()->setStringForKey(weird, "key is weird");
  ud()->setStringForKey("", "empty key");
  ud()->setStringForKey("nul", nul);
  ud()->setStringForKey(" spaced key ", " spaced value ");
  ud()->setStringForKey("gone", "x");
  ud()->removeKey("gone");
  ASSERT_TRUE(ud()->flush());
  // Reading back without this would only test the values in memory; reload() makes them come from
  // the file just written.
  ud()->reload();
  EXPECT_TRUE(ud()->getBoolForKey("flag"));
  // The default is the opposite of the stored value, so a lost key would show up as true.
  EXPECT_FALSE(ud()->getBoolForKey("off", true));
  EXPECT_EQ(ud()->getIntegerForKey("int"), -2147483647 - 1);
  EXPECT_EQ(ud()->getIntegerForKey("big"), 2147483647);
  EXPECT_EQ(ud()->getFloatForKey("f"), 0.1f);
  EXPECT_EQ(ud()->getDoubleForKey("d"), 0.1 + 0.2);
  EXPECT_EQ(ud()->getStringForKey("s"), weird);
  EXPECT_EQ(ud()->getStringForKey(weird), "key is weird");
  EXPECT_EQ(ud()->getStringForKey(""), "empty key");
  EXPECT_EQ(ud()->getStringForKey("nul"), nul);
  EXPECT_EQ(ud()->getStringForKey(" spaced key "), " spaced value ");
  EXPECT_FALSE(ud()->hasKey("gone"));
  EXPECT_EQ(listDir(dir()), std::vector<std::string>{"UserDefault.xml"});  // no temporary left
}

// Values are stored as text and converted on reading, from the leading part that fits: "12abc"
// gives 12 and "3.75" the integer 3. Integers stop at the int limits. "1e400" reads as the integer
// 1, since that ends at the "e", while as a double it is out of range and gives 0, and so false.
// Hexadecimal is not read: "0x10" gives 0.
TEST_F(Settings, StoredNumbersReadLikeTheCConversions) {
  struct Case {
    std::string stored;
    int asInt;
    double asDouble;
    bool asBool;
  } cases[] = {
      {"42", 42, 42, true},
      {"  -7", -7, -7, true},
      {"+3", 3, 3, true},
      {"12abc", 12, 12, true},
      {"3.75", 3, 3.75, true},
      {"abc", 0, 0, false},
      {"", 0, 0, false},
      {"true", 0, 0, true},
      {"false", 0, 0, false},
      {"99999999999", 2147483647, 99999999999.0, true},
      {"-99999999999", -2147483647 - 1, -99999999999.0, true},
      {"1e400", 1, 0, false},
      {"0x10", 0, 0, false},
  };
  for (const auto& c : cases) {
    ud()->setStringForKey("k", c.stored);
    // The defaults 5 and true differ from what unreadable text yields. "abc" must give 0 and
    // false, since a default applies to an absent key and not to a present one without a number.
    EXPECT_EQ(ud()->getIntegerForKey("k", 5), c.asInt) << c.stored;
    EXPECT_EQ(ud()->getDoubleForKey("k", 5), c.asDouble) << c.stored;
    EXPECT_EQ(ud()->getBoolForKey("k", true), c.asBool) << c.stored;
  }
}

TEST_F(Settings, ACorruptFileIsMovedAsideAndTheDefaultsApply) {
  // An empty file counts as damaged too, and so does a well-formed list whose root is an array,
  // since the store needs a dictionary at the top.
  const std::string corrupt[] = {"", "garbage", "<plist><dict><key>a</key>", "<plist><array/></plist>",
                                 std::string("\0\0\0", 3)};
  for (const auto& bytes : corrupt) {
    SCOPED_TRACE(bytes);
    // Clears what the round before left behind, its saved file and the one moved aside, so that
    // exactly one name can be expected below.
    for (auto& e : fs::directory_iterator(dir())) fs::remove_all(e.path());
    std::vector<std::string> logged;
    eng::setLogSink([&](const std::string& line) { logged.push_back(line); });
    { std::ofstream(file(), std::ios::binary) << bytes; }
    // Forces the next ud() to load from disk. The round before ended with flush and reload, so
    // nothing is unsaved and this does not write over the planted bytes.
    eng::UserDefault::destroyInstance();
    EXPECT_EQ(ud()->getStringForKey("a", "default"), "default");
    eng::setLogSink(nullptr);
    auto names = listDir(dir());
    ASSERT_EQ(names.size(), 1u);
    // rfind from position 0 is a prefix test; the rest of the name is left open. The bytes are
    // compared next, since a damaged file is to be kept as it was and not rewritten.
    EXPECT_EQ(names[0].rfind("UserDefault.xml.corrupt-", 0), 0u) << names[0];
    EXPECT_EQ(slurp(dir() + names[0]), bytes);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("corrupt-"), std::string::npos) << logged[0];
    // The store works from here on and replaces the damaged file.
    ud()->setIntegerForKey("a", 1);
    ASSERT_TRUE(ud()->flush());
    ud()->reload();
    EXPECT_EQ(ud()->getIntegerForKey("a"), 1);
  }
}

TEST_F(Settings, OnlyFlushWritesAndDestroyFlushesWhatIsDirty) {
  ud()->setIntegerForKey("a", 1);
  EXPECT_FALSE(fs::exists(file()));
  // Drops the unsaved value and reads the disk again, where no file exists yet, so the key is
  // gone. The value 2 below takes the other way out: it is saved when the instance is destroyed
  // and read back by the next one.
  ud()->reload();  // what a restart without flush would see
  EXPECT_FALSE(ud()->hasKey("a"));
  ud()->setIntegerForKey("a", 2);
  eng::UserDefault::destroyInstance();
  EXPECT_EQ(ud()->getIntegerForKey("a"), 2);
}

TEST_F(Settings, AFailedFlushKeepsTheOldFileAndReportsFalse) {
  ud()->setStringForKey("a", "old");
  ASSERT_TRUE(ud()->flush());
  // Replace the store's target with a folder: the final rename cannot succeed.
  fs::remove(file());
  // A regular file cannot be renamed over a folder, so the flush gets as far as its last step and
  // fails there.
  fs::create_directories(file() + "/x");
  ud()->setStringForKey("a", "new");
  std::vector<std::string> logged;
  eng::setLogSink([&](const std::string& line) { logged.push_back(line); });
  EXPECT_FALSE(ud()->flush());
  eng::setLogSink(nullptr);
  EXPECT_FALSE(logged.empty());
  EXPECT_TRUE(fs::is_directory(file() + "/x"));
  // The only name left is the folder standing in for the file, so the failed flush also cleaned up
  // its temporary.
  EXPECT_EQ(listDir(dir()), std::vector<std::string>{"UserDefault.xml"});
  // Gives the name free again, so that a flush on the way out would not meet the folder.
  fs::remove_all(file());
}

}  // namespace
