package android.app;

/** The app's activity: the one instance the Java side hands out. */
public class Activity {
    private static final Activity instance = new Activity();

    public static Activity current() {
        return instance;
    }
}
