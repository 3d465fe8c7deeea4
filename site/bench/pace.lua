-- Paces a wrk script: with OLVANE_RATE set, the whole run sends that many requests
-- a second, spread evenly over wrk's threads (OLVANE_WRK_THREADS). A slot that a
-- busy server made every connection miss is dropped rather than sent in a burst
-- later, so the rate wrk prints shows how far the server kept up. Without it, wrk
-- sends as fast as the server answers.
local rate = tonumber(os.getenv("OLVANE_RATE") or "")
if rate and rate > 0 then
  local ffi = require("ffi")
  ffi.cdef([[
    typedef struct { long tv_sec; long tv_nsec; } olvane_timespec;
    int clock_gettime(int clock, olvane_timespec* now);
  ]])
  local CLOCK_MONOTONIC = 1
  local now = ffi.new("olvane_timespec")
  local function clockMs()
    ffi.C.clock_gettime(CLOCK_MONOTONIC, now)
    return tonumber(now.tv_sec) * 1000 + tonumber(now.tv_nsec) / 1e6
  end
  local gapMs = 1000 * tonumber(os.getenv("OLVANE_WRK_THREADS") or "1") / rate
  local nextMs = nil

  function delay()
    local at = clockMs()
    nextMs = math.max((nextMs or at) + gapMs, at)
    return math.floor(nextMs - at)
  end
end
