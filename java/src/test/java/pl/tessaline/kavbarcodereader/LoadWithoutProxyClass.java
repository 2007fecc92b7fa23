package pl.tessaline.kavbarcodereader;

/**
 * Loads the library (path in the first argument) where the class
 * KavBarcodeReader$CppProxy cannot be found: the load must fail with the
 * lookup's NoClassDefFoundError, not crash the VM. Exit status 0 when it does.
 */
public final class LoadWithoutProxyClass {
    private LoadWithoutProxyClass() {}

    public static void main(String[] args) {
        try {
            System.load(args[0]);
        } catch (NoClassDefFoundError expected) {
            if (expected.getMessage().contains("KavBarcodeReader$CppProxy")) {
                System.out.println("load refused: " + expected);
                return;
            }
            throw expected;
        }
        System.out.println("the library loaded without KavBarcodeReader$CppProxy");
        System.exit(1);
    }
}
