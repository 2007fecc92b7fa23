package pl.tessaline.kavbarcodereader;

import static org.junit.jupiter.api.Assertions.assertEquals;

import java.io.File;
import java.util.jar.Attributes;
import java.util.jar.JarFile;
import org.junit.jupiter.api.Test;

class JarManifestTest {
    @Test
    void jarManifestCarriesTheLibraryVersion() throws Exception {
        File jar = new File(KavBarcodeReader.class.getProtectionDomain().getCodeSource().getLocation().toURI());
        try (JarFile file = new JarFile(jar)) {
            Attributes main = file.getManifest().getMainAttributes();
            assertEquals(System.getProperty("kav.version"), main.getValue("Implementation-Version"));
            assertEquals("kavbarcodereader", main.getValue("Implementation-Title"));
        }
    }
}
