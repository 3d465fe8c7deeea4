-- The benchmark's accounts for a wrk script: their tokens (OLVANE_TOKENS, one a line)
-- and each thread's own walk through them, starting far from the other threads'.
tokens = {}
for line in io.lines(os.getenv("OLVANE_TOKENS")) do tokens[#tokens + 1] = line end
local threads = 0

function setup(thread)
  thread:set("index", threads)
  threads = threads + 1
end

local counter = 0
function init()
  counter = index * 50000
end

-- The next request's number in this thread, and the token of its account.
function nextAccount()
  counter = counter + 1
  return counter, tokens[(counter % #tokens) + 1]
end
