// The start-up limit: a static program that writes the bytes of a file to
// its terminal and exits. The benchmark runs it on the first frame that
// orvan wrote, so it shows how fast those bytes can reach the screen at all.
// With --wait it then waits for a key instead of exiting, as an interactive
// program must (an exit hands the terminal its output sooner).
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
  const bool wait = argc == 3 && argv[1][0] == '-';
  if (argc != 2 && !wait) return 2;
  static char buf[1 << 16];
  const int fd = ::open(argv[argc - 1], O_RDONLY);
  if (fd < 0) return 1;
  const ssize_t n = ::read(fd, buf, sizeof buf);
  if (n <= 0) return 1;
  for (ssize_t done = 0; done < n;) {
    const ssize_t w = ::write(STDOUT_FILENO, buf + done, static_cast<size_t>(n - done));
    if (w <= 0) return 1;
    done += w;
  }
  if (wait) return ::read(STDIN_FILENO, buf, 1) == 1 ? 0 : 1;
  return 0;
}
