// Signing (sign.h): osslsigncode is run as a separate program.
#include "tools/mksfx/sign.h"
#include <fstream>
#include <iterator>
#include <vector>
#include "tools/mksfx/common.h"
#include "tools/mksfx/interrupt.h"
#ifdef _WIN32
#include <process.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace mksfx {

namespace {

// Runs the program; its output goes to log, its input is the null device,
// and on Linux it runs in a session of its own, without a terminal that
// OpenSSL could ask a password on. The exit code, or -1 when it could not
// be started.
int Run(const std::vector<std::string>& args, const fs::path& log) {
#ifdef _WIN32
  (void)log;
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  intptr_t rc = _spawnvp(_P_WAIT, argv[0], argv.data());
  return static_cast<int>(rc);
#else
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    RestoreSignals();
    setsid();
    int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, 0);
    int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
    }
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  EndOnSignal(pid);
  int status = 0;
  waitpid(pid, &status, 0);
  EndOnSignal(0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

// osslsigncode says what failed in its first line, then OpenSSL's details.
std::string FirstLine(const fs::path& log) {
  std::ifstream in(log);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) return line;
  return "no reason given";
}

void MustExist(const fs::path& p) {
  std::error_code ec;
  if (!fs::is_regular_file(p, ec)) throw Failure("cannot read " + p.string());
}

// A file that only its owner may read, made so before anything is in it.
void WritePrivate(const fs::path& path, const std::string& text) {
#ifdef _WIN32
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) throw Failure("cannot write " + path.string());
#else
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  bool whole = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (fd >= 0 && close(fd) != 0) whole = false;
  if (!whole) throw Failure("cannot write " + path.string());
#endif
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

void CheckSignOptions(const SignSettings& s) {
  if (!s.pkcs12.empty() && (!s.cert.empty() || !s.key.empty()))
    throw UsageError("--sign-pkcs12 holds the certificate and the key; give it alone, or --sign-cert and --sign-key");
  if (s.pkcs12.empty() && (s.cert.empty() != s.key.empty()))
    throw UsageError("signing needs both --sign-cert and --sign-key (or one --sign-pkcs12 file)");
  if (s.havePass && !s.passFile.empty()) throw UsageError("give one of --sign-pass and --sign-pass-file");
  if (!s.given() && (s.havePass || !s.passFile.empty())) throw UsageError("a signing password needs a key to sign with");
  if (!s.given() && !s.timestamps.empty()) throw UsageError("--sign-timestamp needs a key to sign with");
  for (const std::string& url : s.timestamps)
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0)
      throw UsageError("--sign-timestamp takes an http:// or https:// address, not '" + url + "'");
}

bool KeyIsEncrypted(const std::string& bytes) {
  if (bytes.find("-----BEGIN ENCRYPTED PRIVATE KEY-----") != std::string::npos) return true;
  if (bytes.find("Proc-Type: 4,ENCRYPTED") != std::string::npos) return true;
  if (bytes.find("-----BEGIN") != std::string::npos) return false;
  // DER: SEQUENCE, its length (short or long form), then the first element.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
  if (bytes.size() < 4 || p[0] != 0x30) return false;
  size_t at = 2;
  if (p[1] & 0x80) at += p[1] & 0x7F;
  return at < bytes.size() && p[at] == 0x30;
}

void SignFile(const fs::path& file, const SignSettings& s) {
  if (!s.given()) throw UsageError("signing needs --sign-cert and --sign-key, or --sign-pkcs12");
  bool pass = s.havePass || !s.passFile.empty();
  if (!pass && !s.key.empty() && KeyIsEncrypted(ReadAll(s.key)))
    throw Failure("the signing key " + s.key + " is encrypted; give its password with --sign-pass-file FILE (or --sign-pass TEXT)");
  fs::path signedFile = file;
  signedFile += ".signed";
  fs::path log = file;
  log += ".log";
  fs::path passCopy = file;
  passCopy += ".pass";
  struct Cleanup {
    std::vector<fs::path> paths;
    std::vector<SignalSlot*> slots;
    ~Cleanup() {
      std::error_code ec;
      for (const fs::path& p : paths) fs::remove(p, ec);
      for (SignalSlot* slot : slots) ForgetOnSignal(slot);
    }
  } cleanup{{signedFile, log}, {RemoveOnSignal(signedFile), RemoveOnSignal(log)}};

  std::vector<std::string> args = {s.tool, "sign"};
  if (!s.pkcs12.empty()) args.insert(args.end(), {"-pkcs12", s.pkcs12});
  else args.insert(args.end(), {"-certs", s.cert, "-key", s.key});
  args.insert(args.end(), {"-h", "sha256"});
  if (s.havePass) {
    // A password given on the command line goes to osslsigncode in a file
    // of its own, out of the process list.
    cleanup.paths.push_back(passCopy);
    cleanup.slots.push_back(RemoveOnSignal(passCopy));
    WritePrivate(passCopy, s.pass);
    args.insert(args.end(), {"-readpass", passCopy.string()});
  } else if (!s.passFile.empty()) {
    args.insert(args.end(), {"-readpass", s.passFile});
  }
  for (const std::string& url : s.timestamps) args.insert(args.end(), {"-ts", url});
  args.insert(args.end(), {"-in", file.string(), "-out", signedFile.string()});
  int rc = Run(args, log);
  if (rc == -1 || rc == 127) throw Failure("cannot run " + s.tool + " (install osslsigncode)");
  if (rc != 0) {
    std::string why = FirstLine(log);
    if (!pass && !s.pkcs12.empty() && why.find("PKCS#12") != std::string::npos)
      throw Failure("the PKCS#12 file " + s.pkcs12 + " does not open without a password; give it with --sign-pass-file FILE (or --sign-pass TEXT)");
    throw Failure(s.tool + " failed: " + why);
  }
  MustExist(signedFile);
  std::error_code ec;
  fs::rename(signedFile, file, ec);
  if (ec) throw Failure("cannot rename " + signedFile.string() + ": " + ec.message());
}

}  // namespace mksfx
