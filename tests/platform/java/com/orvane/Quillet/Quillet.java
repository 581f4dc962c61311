package com.orvane.Quillet;

import java.util.ArrayList;
import java.util.List;

// Stands in for the application's main activity class: every call is written down so that the
// native test can read back what arrived, and a few answer the way the real services do.
public class Quillet {
    private static final List<String> calls = new ArrayList<>();

    private static synchronized void record(String call) {
        calls.add(call);
    }

    // Read by the native side: the calls so far, one a line, then forgotten.
    public static synchronized String takeCalls() {
        String all = String.join("\n", calls);
        calls.clear();
        return all;
    }

    public static void Login(String again) {
        record("Login(" + again + ")");
        daxonSDK.LoginSuccess("java-channel$116.40$39.90$北京$玩家$1$");
    }

    public static void LoginUid(String uid) { record("LoginUid(" + uid + ")"); }

    public static void Recharge(String goods) {
        record("Recharge(" + goods + ")");
        if (goods.equals("99")) daxonSDK.RechargeFail(null);
        else daxonSDK.RechargeSuccess("openid/order-1/" + goods);
    }

    public static void RechargeSDK(String one) {
        record("RechargeSDK(" + one + ")");
        daxonSDK.Confirm("");
    }

    public static void getCity(String eight) {
        record("getCity(" + eight + ")");
        GetCitySuccess("121.47$31.23$上海");
    }

    public static void Achieve(String index, String target) {
        record("Achieve(" + index + "," + target + ")");
        com.orvane.UmengSHARE.UmengShare.shareSuccess(null);
    }

    public static void finalAchieve(String second, String target, String index) {
        record("finalAchieve(" + second + "," + target + "," + index + ")");
        com.orvane.UmengSHARE.UmengShare.shareSuccess1("");
    }

    public static void feedBack(String one) { record("feedBack(" + one + ")"); }

    public static void exit(String one) { record("exit(" + one + ")"); }

    // The text-input dialog: answers with what it was given, and says how many characters it saw.
    public static void showInput(String text) {
        record("showInput(" + text + ")#" + text.codePointCount(0, text.length()));
        InputResult(text);
    }

    public static void fail(String why) {
        throw new IllegalStateException(why);
    }

    public static native void LoginLoading(String text);
    public static native void GetCitySuccess(String text);
    public static native void InputResult(String text);
}
