// The JNI bridge on the JDK's JVM, started inside this process, with small Java classes of the
// names the game talks to. They write down every call and answer through the native callbacks.
#include <gtest/gtest.h>
#include <jni.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "EngineFixture.h"
#include "JniCallbacks.h"
#include "JniHost.h"
#include "JniStrings.h"
#include "eng/Log.h"
#include "eng/NotificationCenter.h"
#include "net/JavaBridge.h"

namespace {

using eng::NotificationCenter;

// One JVM per process, made on first use by the thread that runs the tests (which stays attached).
JavaVM* jvm() {
  // The initializer runs once, and its result is kept even when it is null, so a failed start is
  // not tried again and Jni::SetUp reports it for each test. The JVM is never destroyed here,
  // since HotSpot cannot create a second one in the same process.
  static JavaVM* vm = [] {
    std::string classPath = std::string("-Djava.class.path=") + QUILLET_TEST_CLASSPATH;
    JavaVMOption options[4] = {};
    // JNI asks for a non-const pointer. The string it points into must live until JNI_CreateJavaVM
    // returns.
    options[0].optionString = const_cast<char*>(classPath.c_str());
    options[1].optionString = const_cast<char*>("-Xrs");  // leave the process's signals alone
    options[2].optionString = const_cast<char*>("-Xmx64m");
    options[3].optionString = const_cast<char*>("-XX:-UsePerfData");
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = 4;
    args.options = options;
    // An option the JVM does not know makes the start fail instead of being passed over.
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* created = nullptr;
    JNIEnv* env = nullptr;
    if (JNI_CreateJavaVM(&created, reinterpret_cast<void**>(&env), &args) != JNI_OK)
      return static_cast<JavaVM*>(nullptr);
    return created;
  }();
  return vm;
}

// Looks up the environment of the calling thread. A JNIEnv belongs to one thread, and the pointer
// stays null on a thread that is not attached.
JNIEnv* jniEnv() {
  JNIEnv* env = nullptr;
  jvm()->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
  return env;
}

// Joins the engine, the JVM and a new JniHost for each test. The JVM and its Java classes outlive
// the tests, so SetUp also clears what an earlier test left behind.
class Jni : public engtest::EngineFixture {
 protected:
  void SetUp() override {
    ASSERT_NE(jvm(), nullptr) << "the JVM did not start";
    EngineFixture::SetUp();
    env_ = jniEnv();
    ASSERT_NE(env_, nullptr);
    // A static, so the native methods are bound only for the first test that gets here; later
    // tests check the same stored result.
    static bool bound = quillet_jni::registerCallbacks(env_) == 3;
    ASSERT_TRUE(bound);
    host_ = std::make_shared<JniHost>(jvm());
    JavaBridge::setHost(host_);
    // Throws away calls recorded by earlier tests, as the Java record lives as long as the JVM. It
    // needs env_, so it comes after that is set.
    takeCalls();
    NotificationCenter::getInstance()->clearPostLog();
    eng::setLogSink([this](const std::string& line) { log_.push_back(line); });
  }
  // The bridge lets go of the host before the fixture drops its own reference. The sink captures
  // this fixture and must not outlast it.
  void TearDown() override {
    JavaBridge::setHost(nullptr);
    host_.reset();
    eng::setLogSink(nullptr);
    EngineFixture::TearDown();
  }
  // The Java side's record of calls since the last read, one a line.
  std::string takeCalls() {
    jclass cls = env_->FindClass("com/orvane/Quillet/Quillet");
    // The signature means no arguments and a String result.
    jmethodID take = env_->GetStaticMethodID(cls, "takeCalls", "()Ljava/lang/String;");
    auto s = static_cast<jstring>(env_->CallStaticObjectMethod(cls, take));
    std::string out = quillet_jni::fromJavaString(env_, s);
    // This thread was not called from Java, so no return to Java frees its local references. They
    // are deleted by hand to keep them from piling up over the tests.
    env_->DeleteLocalRef(s);
    env_->DeleteLocalRef(cls);
    return out;
  }
  // Returns the posts and clears the log, so each call gives only what came since the last one.
  // Although const, it changes the shared notification centre.
  std::vector<std::pair<std::string, std::string>> posts() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (auto& p : NotificationCenter::getInstance()->postLog()) out.emplace_back(p.name, p.payload.asText());
    NotificationCenter::getInstance()->clearPostLog();
    return out;
  }
  // Calls a native method of a Java class the way Java code calls it; null `text` passes null.
  void callNative(const char* cls, const char* method, const char* text) {
    jclass c = env_->FindClass(cls);
    // A failed assertion here leaves only this helper; the test that called it carries on.
    ASSERT_NE(c, nullptr) << cls;
    jmethodID m = env_->GetStaticMethodID(c, method, "(Ljava/lang/String;)V");
    ASSERT_NE(m, nullptr) << method;
    // The reference stays null for a null text, and Java passes that null on to the native method.
    jstring s = text ? quillet_jni::newJavaString(env_, text) : nullptr;
    env_->CallStaticVoidMethod(c, m, s);
    EXPECT_FALSE(env_->ExceptionCheck());
    if (s) env_->DeleteLocalRef(s);
    env_->DeleteLocalRef(c);
  }

  JNIEnv* env_ = nullptr;
  // Shared with JavaBridge. Kept here so a test can call a class of its own choice and tell this
  // host from another.
  std::shared_ptr<JniHost> host_;
  std::vector<std::string> log_;
};

using Posts = std::vector<std::pair<std::string, std::string>>;

TEST_F(Jni, EveryCallReachesJavaWithItsArgumentsAndItsAnswerPostsNextFrame) {
  // One call: the method and its arguments, the line Java writes down, and the posts its answer
  // causes. An empty answer means Java records the call and sends nothing back.
  struct Case {
    const char* method;
    std::vector<std::string> args;
    const char* recorded;
    Posts answer;
  };
  const Case cases[] = {
      {"Login", {"1"}, "Login(1)", {{"sendhttp_loading", "java-channel$116.40$39.90$北京$玩家$1$"}}},
      {"Login", {"2"}, "Login(2)", {{"sendhttp_loading", "java-channel$116.40$39.90$北京$玩家$1$"}}},
      {"LoginUid", {"1234567"}, "LoginUid(1234567)", {}},
      {"Recharge", {"3"}, "Recharge(3)", {{"sendhttp_rechargeSucc", "openid/order-1/3"}}},
      {"Recharge", {"99"}, "Recharge(99)", {{"sendhttp_rechargeFail", ""}}},
      {"RechargeSDK", {"1"}, "RechargeSDK(1)", {{"sendhttp_retan", ""}}},
      {"getCity", {"8"}, "getCity(8)", {{"sendhttp_loading", "121.47$31.23$上海"}}},
      {"Achieve", {"3", "1"}, "Achieve(3,1)", {{"sendhttp_shareSucc", ""}}},
      {"finalAchieve", {"0", "2", "10"}, "finalAchieve(0,2,10)", {{"sendhttp_shareSucc1", ""}}},
      {"feedBack", {"1"}, "feedBack(1)", {}},
      {"exit", {"1"}, "exit(1)", {}},
  };
  // Each round checks three moments: the call has reached Java on return, nothing is posted yet,
  // and the answer appears after one frame. Reading the record and the posts also clears them for
  // the next round.
  for (const Case& c : cases) {
    ASSERT_TRUE(JavaBridge::call(c.method, c.args)) << c.method;
    EXPECT_FALSE(env_->ExceptionCheck());
    EXPECT_EQ(takeCalls(), c.recorded);
    EXPECT_EQ(posts(), Posts{}) << c.method << ": posted before the frame";
    frame();
    EXPECT_EQ(posts(), c.answer) << c.method;
  }
  EXPECT_TRUE(log_.empty());
}

TEST_F(Jni, MissingMethodsAndClassesReturnFalseWithNoPendingException) {
  EXPECT_FALSE(JavaBridge::call("noSuchMethod", {"1"}));
  // A failed method lookup leaves a Java exception pending, and most JNI calls are not allowed
  // until it is cleared. The host has to do that before it returns false.
  EXPECT_FALSE(env_->ExceptionCheck());
  EXPECT_FALSE(JavaBridge::call("Achieve", {"1"}));  // there is no one-string Achieve
  EXPECT_FALSE(env_->ExceptionCheck());
  // Goes to the host directly, since JavaBridge::call takes no class name.
  EXPECT_FALSE(host_->callStatic("com/orvane/Quillet/NoSuchClass", "Login", {"1"}));
  EXPECT_FALSE(env_->ExceptionCheck());
  EXPECT_EQ(takeCalls(), "");
  // At least one line for each of the three failures.
  EXPECT_GE(log_.size(), 3u);
  // A method that throws was still found; what it threw is cleared.
  EXPECT_TRUE(JavaBridge::call("fail", {"on purpose"}));
  EXPECT_FALSE(env_->ExceptionCheck());
  // The bridge still works afterwards.
  EXPECT_TRUE(JavaBridge::call("feedBack", {"1"}));
  EXPECT_EQ(takeCalls(), "feedBack(1)");
}

TEST_F(Jni, EachNativeCallbackPostsItsNotificationAndNullPostsEmptyText) {
  struct Case {
    // The class matters, because the native methods are bound to particular Java classes and a
    // callback on the wrong one would not be found.
    const char* cls;
    const char* method;
    const char* name;  // nullptr: posts nothing
  };
  const Case cases[] = {
      {"com/orvane/Quillet/daxonSDK", "LoginSuccess", "sendhttp_loading"},
      {"com/orvane/Quillet/daxonSDK", "LoginFail", "login_fail"},
      {"com/orvane/Quillet/Quillet", "LoginLoading", nullptr},
      {"com/orvane/Quillet/Quillet", "GetCitySuccess", "sendhttp_loading"},
      {"com/orvane/Quillet/daxonSDK", "RechargeSuccess", "sendhttp_rechargeSucc"},
      {"com/orvane/Quillet/daxonSDK", "RechargeFail", "sendhttp_rechargeFail"},
      {"com/orvane/Quillet/daxonSDK", "Confirm", "sendhttp_retan"},
      {"com/orvane/UmengSHARE/UmengShare", "shareSuccess", "sendhttp_shareSucc"},
      {"com/orvane/UmengSHARE/UmengShare", "shareSuccess1", "sendhttp_shareSucc1"},
      {"com/orvane/Quillet/Quillet", "InputResult", "input_str"},
  };
  for (const Case& c : cases) {
    callNative(c.cls, c.method, "文字 text");
    // Both calls are made before the frame, so this also checks that two callbacks arrive in order
    // in a single frame: the text first, then the empty one for null.
    callNative(c.cls, c.method, nullptr);
    EXPECT_EQ(posts(), Posts{}) << c.method;
    frame();
    Posts expected;
    // For the callback with no name the expected list stays empty, even after the frame.
    if (c.name) expected = {{c.name, "文字 text"}, {c.name, ""}};
    EXPECT_EQ(posts(), expected) << c.method;
  }
}

TEST_F(Jni, TextRoundTripsThroughJavaOutsideTheBmpToo) {
  const std::string name = "中文昵称😀";
  ASSERT_TRUE(JavaBridge::call("showInput", {name}));
  // The four Chinese characters and the emoji make five code points. In UTF-16 the emoji is a
  // surrogate pair, so counting units would give six.
  EXPECT_EQ(takeCalls(), "showInput(" + name + ")#5");  // five characters, the emoji as one
  frame();
  EXPECT_EQ(posts(), (Posts{{"input_str", name}}));
  // Bytes that are not UTF-8 arrive as replacement characters, never as a JNI error.
  ASSERT_TRUE(JavaBridge::call("showInput", {"a\xff"
                                             "b"}));
  // The byte FF becomes U+FFFD, which is EF BF BD in UTF-8, and the text counts three characters:
  // a, the replacement and b. The literals are split because a hex escape would otherwise take the
  // b as another digit.
  EXPECT_EQ(takeCalls(),
            "showInput(a\xEF\xBF\xBD"
            "b)#3");
  frame();
  EXPECT_EQ(posts(), (Posts{{"input_str",
                             "a\xEF\xBF\xBD"
                             "b"}}));
}

// Tests the conversions alone, without a JVM. In the malformed inputs each byte gives its own
// replacement character: the two bytes of a cut-off sequence give two, and the four bytes past the
// Unicode range give four.
TEST(JniStrings, MalformedUtf8BecomesReplacementCharacters) {
  struct Case {
    std::string in;
    std::u16string out;
  };
  const Case cases[] = {
      {"", u""},
      {"abc", u"abc"},
      {"\xE4\xB8\xAD", u"\u4E2D"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong '/'
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // a surrogate written as UTF-8
      {"\xE4\xB8", u"\uFFFD\uFFFD"},                      // cut short
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
  };
  for (const Case& c : cases) EXPECT_EQ(quillet_jni::utf8ToUtf16(c.in), c.out) << c.in;
  EXPECT_EQ(quillet_jni::utf16ToUtf8(u"\U0001F600\u4E2D"), "\xF0\x9F\x98\x80\xE4\xB8\xAD");
  EXPECT_EQ(quillet_jni::utf16ToUtf8(std::u16string(1, u'\xD800') + u"x"), "\xEF\xBF\xBDx");
}

TEST_F(Jni, CallsFromAThreadTheJvmDoesNotKnowAttachAndLetGo) {
  bool called = false;
  // Starts as JNI_OK so that the check below fails unless the worker really finds itself detached.
  jint afterwards = JNI_OK;
  std::thread worker([&] {
    called = JavaBridge::call("feedBack", {"from a worker"});
    void* env = nullptr;
    // Asked on the worker itself, as attachment belongs to a thread. The host must detach a thread
    // it attached, or that thread would end while the JVM still counts it as attached.
    afterwards = jvm()->GetEnv(&env, JNI_VERSION_1_6);
  });
  worker.join();
  EXPECT_TRUE(called);
  EXPECT_EQ(afterwards, JNI_EDETACHED);
  EXPECT_EQ(takeCalls(), "feedBack(from a worker)");
}

TEST_F(Jni, LibraryLoadInstallsTheHostAndBindsTheCallbacks) {
  // Takes out the fixture's host, so the one found afterwards can only come from JNI_OnLoad.
  JavaBridge::setHost(nullptr);
  // The return value tells the JVM which JNI version the library needs.
  EXPECT_EQ(JNI_OnLoad(jvm(), nullptr), JNI_VERSION_1_6);
  ASSERT_NE(JavaBridge::host(), nullptr);
  // It must be a new object, not the fixture's host put back.
  EXPECT_NE(JavaBridge::host(), host_.get());
  ASSERT_TRUE(JavaBridge::call("Login", {"1"}));
  EXPECT_EQ(takeCalls(), "Login(1)");
  frame();
  // The answer to Login comes in through a native callback, so one post shows that both directions
  // work after the load.
  EXPECT_EQ(posts().size(), 1u);
}

}  // namespace
