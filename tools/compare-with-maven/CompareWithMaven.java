// Resolves every artifact of a list with Maven's own resolver, offline over a
// local repository, compares each result with what dirizada-resolve printed
// for it, and sorts every difference under a named cause, one line each,
// followed by the counts. Run by scripts/compare-with-maven, which compiles
// it against Maven's libraries and fills the directory of dirizada results.
//
// Arguments: the local repository, the artifact list ("group:artifact:version
// packaging" a line), the directory of dirizada results (N.out, N.err and
// N.status for the artifact on line N, from 0) and the number of threads.

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.TreeMap;
import java.util.TreeSet;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;

import org.apache.maven.artifact.versioning.ComparableVersion;
import org.apache.maven.model.Model;
import org.apache.maven.model.io.xpp3.MavenXpp3Reader;
import org.apache.maven.repository.internal.MavenRepositorySystemUtils;
import org.eclipse.aether.DefaultRepositorySystemSession;
import org.eclipse.aether.RepositorySystem;
import org.eclipse.aether.artifact.DefaultArtifact;
import org.eclipse.aether.collection.CollectRequest;
import org.eclipse.aether.graph.Dependency;
import org.eclipse.aether.graph.DependencyNode;
import org.eclipse.aether.impl.DefaultServiceLocator;
import org.eclipse.aether.repository.LocalRepository;
import org.eclipse.aether.resolution.ArtifactDescriptorRequest;
import org.eclipse.aether.util.graph.transformer.NoopDependencyGraphTransformer;

public final class CompareWithMaven {
  /** Modules by "group:artifact", each with its version; or the failure. */
  record Outcome(Map<String, String> modules, String failure) {
    static Outcome failed(String message) {
      return new Outcome(Map.of(), message);
    }
  }

  /**
   * What Maven gives for one artifact: the kept modules, the POMs on the
   * path to each (the direct dependency first, its parent last), and every
   * module a path of its graph meets before conflicts are settled.
   */
  record MavenOutcome(Outcome kept, Map<String, List<org.eclipse.aether.artifact.Artifact>> paths, Set<String> met) {}

  record Difference(String cause, String artifact, String detail) {}

  private final Path repository;
  private final RepositorySystem system;
  /** The effective dependency management of each POM read, by its coordinates. */
  private final Map<String, List<Dependency>> managed = new ConcurrentHashMap<>();

  private CompareWithMaven(Path repository) {
    this.repository = repository;
    DefaultServiceLocator locator = MavenRepositorySystemUtils.newServiceLocator();
    this.system = locator.getService(RepositorySystem.class);
  }

  // A session as `mvn -o` makes one, over the local repository alone.
  private DefaultRepositorySystemSession session() {
    DefaultRepositorySystemSession session = MavenRepositorySystemUtils.newSession();
    session.setOffline(true);
    session.setSystemProperties(System.getProperties());
    session.setLocalRepositoryManager(
        system.newLocalRepositoryManager(session, new LocalRepository(repository.toFile(), "simple")));
    return session;
  }

  private MavenOutcome maven(String coordinates, String packaging) {
    String[] parts = coordinates.split(":");
    String type = packaging.equals("pom") ? "pom" : "jar";
    CollectRequest request = new CollectRequest();
    request.addDependency(new Dependency(new DefaultArtifact(parts[0], parts[1], type, parts[2]), "compile"));
    Map<String, String> kept = new TreeMap<>();
    Map<String, List<org.eclipse.aether.artifact.Artifact>> paths = new TreeMap<>();
    Set<String> met = new HashSet<>();
    try {
      walk(system.collectDependencies(session(), request).getRoot(), new ArrayList<>(), kept, paths, new HashSet<>());
      // The same graph before conflicts are settled: every path Maven follows.
      DefaultRepositorySystemSession unsettled = session();
      unsettled.setDependencyGraphTransformer(new NoopDependencyGraphTransformer());
      Map<String, String> all = new TreeMap<>();
      walk(system.collectDependencies(unsettled, request).getRoot(), new ArrayList<>(), all, new TreeMap<>(),
           new HashSet<>());
      met.addAll(all.keySet());
    } catch (Exception e) {
      return new MavenOutcome(Outcome.failed(firstLine(e)), Map.of(), Set.of());
    }
    return new MavenOutcome(new Outcome(kept, null), paths, met);
  }

  private static String moduleOf(org.eclipse.aether.artifact.Artifact artifact) {
    return artifact.getGroupId() + ":" + artifact.getArtifactId();
  }

  // Depth first, each node once; a module's path is the first met.
  private static void walk(DependencyNode node, List<org.eclipse.aether.artifact.Artifact> above,
                           Map<String, String> kept, Map<String, List<org.eclipse.aether.artifact.Artifact>> paths,
                           Set<Object> seen) {
    for (DependencyNode child : node.getChildren()) {
      String module = moduleOf(child.getArtifact());
      kept.putIfAbsent(module, child.getArtifact().getVersion());
      paths.putIfAbsent(module, List.copyOf(above));
      if (!seen.add(child)) continue;
      above.add(child.getArtifact());
      walk(child, above, kept, paths, seen);
      above.remove(above.size() - 1);
    }
  }

  // The effective dependency management of a POM.
  private List<Dependency> managementOf(org.eclipse.aether.artifact.Artifact artifact) {
    return managed.computeIfAbsent(artifact.toString(), key -> {
      try {
        return system.readArtifactDescriptor(session(), new ArtifactDescriptorRequest(artifact, List.of(), null))
            .getManagedDependencies();
      } catch (Exception e) {
        return List.of();
      }
    });
  }

  // The first POM of the path that manages the module as `test` says.
  private org.eclipse.aether.artifact.Artifact managing(List<org.eclipse.aether.artifact.Artifact> path, String module,
                                                        java.util.function.Predicate<Dependency> test) {
    for (org.eclipse.aether.artifact.Artifact pom : path) {
      for (Dependency dependency : managementOf(pom)) {
        if (moduleOf(dependency.getArtifact()).equals(module) && test.test(dependency)) return pom;
      }
    }
    return null;
  }

  private static String firstLine(Throwable error) {
    Throwable cause = error;
    while (cause.getCause() != null) cause = cause.getCause();
    String message = String.valueOf(cause.getMessage());
    int end = message.indexOf('\n');
    return cause.getClass().getSimpleName() + ": " + (end < 0 ? message : message.substring(0, end));
  }

  private static Outcome dirizada(Path results, int index) throws IOException {
    int status = Integer.parseInt(Files.readString(results.resolve(index + ".status")).trim());
    if (status != 0) {
      String error = Files.readString(results.resolve(index + ".err"), StandardCharsets.UTF_8).trim();
      return Outcome.failed(error.isEmpty() ? "status " + status : error.replace('\n', ' ').replaceAll(" +", " "));
    }
    Map<String, String> modules = new TreeMap<>();
    for (String line : Files.readAllLines(results.resolve(index + ".out"))) {
      String[] parts = line.trim().split(":");
      if (parts.length == 3) modules.put(parts[0] + ":" + parts[1], parts[2]);
    }
    return new Outcome(modules, null);
  }

  // Whether the module's POM at that version relocates it.
  private boolean relocates(String module, String version) {
    String[] parts = module.split(":");
    Path pom = repository.resolve(parts[0].replace('.', '/')).resolve(parts[1]).resolve(version)
                   .resolve(parts[1] + "-" + version + ".pom");
    try (var in = Files.newBufferedReader(pom)) {
      Model model = new MavenXpp3Reader().read(in, false);
      return model.getDistributionManagement() != null && model.getDistributionManagement().getRelocation() != null;
    } catch (Exception e) {
      return false;
    }
  }

  // The messages of a failure with what names one artifact or file taken
  // out, so that failures of one kind count together.
  private static String kindOf(String failure) {
    return failure.replaceAll("(/[^ :]+)+", "PATH").replaceAll("[^ ()\\[\\]:]+:[^ ()\\[\\]:]+(:[^ ()\\[\\]:]+)+",
                                                                 "G:A:V");
  }

  private List<Difference> compare(String artifact, Outcome ours, MavenOutcome theirs) {
    List<Difference> differences = new ArrayList<>();
    Outcome maven = theirs.kept();
    if (ours.failure() != null || maven.failure() != null) {
      if (ours.failure() != null && maven.failure() != null) {
        differences.add(new Difference("both fail", artifact, ours.failure() + " | Maven: " + maven.failure()));
      } else if (ours.failure() != null) {
        String cause = ours.failure().contains("not found") ? "dirizada fails where a POM is missing; Maven skips it"
                                                            : "dirizada fails";
        differences.add(new Difference(cause, artifact, ours.failure()));
      } else {
        differences.add(new Difference("Maven fails", artifact, maven.failure()));
      }
      return differences;
    }
    Set<String> modules = new TreeSet<>(ours.modules().keySet());
    modules.addAll(maven.modules().keySet());
    // Modules whose versions differ: what is only on one side may hang below them.
    boolean versionsDiffer = false;
    for (String module : modules) {
      String mine = ours.modules().get(module);
      String other = maven.modules().get(module);
      if (mine != null && other != null && !mine.equals(other)) versionsDiffer = true;
    }
    for (String module : modules) {
      String mine = ours.modules().get(module);
      String other = maven.modules().get(module);
      List<org.eclipse.aether.artifact.Artifact> path = theirs.paths().getOrDefault(module, List.of());
      if (mine != null && other != null) {
        if (mine.equals(other)) continue;
        // Maven applies a POM's management to its own dependencies only:
        // what manages the module here sits above its parent.
        List<org.eclipse.aether.artifact.Artifact> above = path.isEmpty() ? path : path.subList(0, path.size() - 1);
        org.eclipse.aether.artifact.Artifact manager =
            managing(above, module, dependency -> dependency.getArtifact().getVersion().equals(mine));
        String cause;
        if (manager != null) {
          cause = "managed by a POM above its parent, whose management Maven applies to its own dependencies only";
        } else if (new ComparableVersion(mine).compareTo(new ComparableVersion(other)) > 0) {
          cause = "highest version wins; Maven keeps the nearest";
        } else {
          cause = "dirizada keeps a version Maven orders lower";
        }
        differences.add(new Difference(cause, artifact, module + " " + mine + " (Maven " + other + ")" +
                                                            (manager == null ? "" : ", managed by " + manager)));
      } else if (mine != null) {
        String cause;
        if (relocates(module, mine)) {
          cause = "relocating module listed beside its target; Maven lists the target only";
        } else if (theirs.met().contains(module)) {
          cause = "Maven keeps a nearer occurrence or version, whose path excludes it; a path here keeps it";
        } else if (versionsDiffer) {
          cause = "only below a version dirizada keeps and Maven does not";
        } else {
          cause = "no path of Maven's reaches it (excluded, optional or out of scope)";
        }
        differences.add(new Difference(cause, artifact, "+ " + module + ":" + mine));
      } else {
        String cause;
        if (managing(path, module, dependency -> dependency.isOptional()) != null) {
          cause = "managed as optional, a flag Maven does not manage";
        } else if (versionsDiffer) {
          cause = "only below the nearest version, which Maven keeps";
        } else {
          cause = "Maven only, with the same versions elsewhere";
        }
        differences.add(new Difference(cause, artifact, "- " + module + ":" + other));
      }
    }
    return differences;
  }

  public static void main(String[] arguments) throws Exception {
    Path repository = Paths.get(arguments[0]);
    List<String> artifacts = Files.readAllLines(Paths.get(arguments[1]));
    Path results = Paths.get(arguments[2]);
    int threads = Integer.parseInt(arguments[3]);
    CompareWithMaven compare = new CompareWithMaven(repository);

    ExecutorService pool = Executors.newFixedThreadPool(threads);
    List<Future<MavenOutcome>> maven = new ArrayList<>();
    for (String line : artifacts) {
      String[] fields = line.split(" ");
      maven.add(pool.submit(() -> compare.maven(fields[0], fields[1])));
    }
    int exact = 0;
    int sameModules = 0;
    Map<String, Integer> ourFailures = new TreeMap<>();
    Map<String, Integer> mavenFailures = new TreeMap<>();
    Map<String, List<Difference>> byCause = new TreeMap<>();
    for (int index = 0; index < artifacts.size(); ++index) {
      String artifact = artifacts.get(index).split(" ")[0];
      Outcome ours = dirizada(results, index);
      MavenOutcome theirs = maven.get(index).get();
      if (ours.failure() != null) ourFailures.merge(kindOf(ours.failure()), 1, Integer::sum);
      if (theirs.kept().failure() != null) mavenFailures.merge(kindOf(theirs.kept().failure()), 1, Integer::sum);
      List<Difference> differences = compare.compare(artifact, ours, theirs);
      if (differences.isEmpty()) ++exact;
      if (ours.failure() == null && theirs.kept().failure() == null &&
          ours.modules().keySet().equals(theirs.kept().modules().keySet())) {
        ++sameModules;
      }
      for (Difference difference : differences) {
        byCause.computeIfAbsent(difference.cause(), cause -> new ArrayList<>()).add(difference);
      }
    }
    pool.shutdown();

    for (var entry : byCause.entrySet()) {
      for (Difference difference : entry.getValue()) {
        System.out.println(entry.getKey() + ": " + difference.artifact() + ": " + difference.detail());
      }
    }
    System.out.println();
    System.out.println("artifacts: " + artifacts.size());
    System.out.println("exact matches: " + exact);
    System.out.println("same module sets: " + sameModules);
    System.out.println("dirizada failures: " + ourFailures.values().stream().mapToInt(Integer::intValue).sum());
    ourFailures.forEach((kind, count) -> System.out.println("  " + count + " " + kind));
    System.out.println("Maven failures: " + mavenFailures.values().stream().mapToInt(Integer::intValue).sum());
    mavenFailures.forEach((kind, count) -> System.out.println("  " + count + " " + kind));
    System.out.println("causes (differences, artifacts, one example):");
    for (var entry : byCause.entrySet()) {
      Set<String> inArtifacts = new TreeSet<>();
      for (Difference difference : entry.getValue()) inArtifacts.add(difference.artifact());
      Difference example = entry.getValue().get(0);
      System.out.println("  " + entry.getValue().size() + " in " + inArtifacts.size() + " " + entry.getKey() + ": " +
                         example.artifact() + ": " + example.detail());
    }
  }
}
