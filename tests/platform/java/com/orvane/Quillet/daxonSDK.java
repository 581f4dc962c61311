package com.orvane.Quillet;

// The publisher's login and payment service reports back through these.
public class daxonSDK {
    public static native void LoginSuccess(String text);
    public static native void LoginFail(String text);
    public static native void RechargeSuccess(String text);
    public static native void RechargeFail(String text);
    public static native void Confirm(String text);
}
