// The start-up limit: a static program that writes the bytes of a file to
// its terminal and exits. The benchmark runs it on the first frame that
// orvan wrote, so it shows how fast those bytes can reach the screen at all.
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  static char buf[1 << 16];
  const int fd = ::open(argv[1], O_RDONLY);
  if (fd < 0) return 1;
  const ssize_t n = ::read(fd, buf, sizeof buf);
  if (n <= 0) return 1;
  for (ssize_t done = 0; done < n;) {
    const ssize_t w = ::write(STDOUT_FILENO, buf + done, static_cast<size_t>(n - done));
    if (w <= 0) return 1;
    done += w;
  }
  return 0;
}
