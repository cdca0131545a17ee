// A peer for tarnex-cli on the JVM: for every archive below the given folders (a name holding
// ".jar" after its first character, hidden names skipped), the last manifest entry read with
// java.util.zip, the descriptor written to a temporary sibling and renamed over the old one, one
// status line a job.
import java.io.IOException;
import java.io.InputStream;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.Enumeration;
import java.util.List;
import java.util.stream.Stream;
import java.util.zip.ZipEntry;
import java.util.zip.ZipFile;

public class JadPeer {
    static boolean namesArchive(String name) {
        int at = name.toLowerCase(java.util.Locale.ROOT).indexOf(".jar");
        return at > 0 && !name.startsWith(".");
    }

    static byte[] manifestOf(Path archive) throws IOException {
        byte[] manifest = null;
        try (ZipFile zip = new ZipFile(archive.toFile())) {
            Enumeration<? extends ZipEntry> entries = zip.entries();
            while (entries.hasMoreElements()) {
                ZipEntry entry = entries.nextElement();
                if (entry.getName().toUpperCase(java.util.Locale.ROOT).contains("MANIFEST.MF")) {
                    try (InputStream in = zip.getInputStream(entry)) {
                        manifest = in.readAllBytes();
                    }
                }
            }
        }
        return manifest;
    }

    public static void main(String[] args) throws IOException {
        List<Path> archives = new ArrayList<>();
        for (String folder : args) {
            try (Stream<Path> walk = Files.walk(Path.of(folder).toAbsolutePath())) {
                walk.filter(p -> Files.isRegularFile(p) && namesArchive(p.getFileName().toString()))
                    .sorted()
                    .forEach(archives::add);
            }
        }
        PrintStream out = new PrintStream(System.out, true, StandardCharsets.UTF_8);
        int failed = 0;
        for (Path archive : archives) {
            boolean done = false;
            try {
                byte[] manifest = manifestOf(archive);
                if (manifest != null) {
                    String name = archive.getFileName().toString();
                    int dot = name.indexOf('.');
                    String stem = dot < 0 ? "" : name.substring(0, dot);
                    byte[] head = ("MIDlet-Jar-Size: " + Files.size(archive) + "\r\nMIDlet-Jar-URL: "
                                   + name + "\r\n").getBytes(StandardCharsets.UTF_8);
                    Path temporary = archive.resolveSibling(".peer.tmp");
                    byte[] bytes = new byte[head.length + manifest.length];
                    System.arraycopy(head, 0, bytes, 0, head.length);
                    System.arraycopy(manifest, 0, bytes, head.length, manifest.length);
                    Files.write(temporary, bytes);
                    Files.move(temporary, archive.resolveSibling(stem + ".jad"),
                               StandardCopyOption.REPLACE_EXISTING, StandardCopyOption.ATOMIC_MOVE);
                    done = true;
                }
            } catch (IOException e) {
                done = false;
            }
            failed += done ? 0 : 1;
            out.println((done ? "done" : "failed") + "\t" + archive);
        }
        System.exit(failed == 0 ? 0 : 1);
    }
}
