package com.orvane.UmengSHARE;

// The share service reports back through these.
public class UmengShare {
    public static native void shareSuccess(String text);
    public static native void shareSuccess1(String text);
}
