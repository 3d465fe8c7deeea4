// A small real H.264 video, made at test time with ffmpeg: a test pattern of two
// seconds, the kind of loop a player would put behind the game.
import { spawnSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

/**
 * Encodes the clip and returns its path; a missing encoder fails the test.
 * @param {{ width?: number, height?: number, seconds?: number }} [size]
 */
export function makeVideo({ width = 320, height = 180, seconds = 2 } = {}) {
  const folder = mkdtempSync(join(tmpdir(), "olvane-video-"));
  process.on("exit", () => rmSync(folder, { recursive: true, force: true }));
  const file = join(folder, `fond-${height}p.mp4`);
  const run = spawnSync(
    "ffmpeg",
    [
      ["-loglevel", "error", "-y"],
      ["-f", "lavfi", "-i", `testsrc=size=${width}x${height}:rate=30:duration=${seconds}`],
      ["-c:v", "libx264", "-pix_fmt", "yuv420p", "-profile:v", "main"],
      ["-movflags", "+faststart", file],
    ].flat(),
    { encoding: "utf8", timeout: 60000 },
  );
  if (run.status !== 0)
    throw new Error(`ffmpeg could not make the test video: ${run.stderr ?? run.error}`);
  return file;
}
