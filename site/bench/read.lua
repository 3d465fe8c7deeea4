-- wrk script: leaderboard reads, each with another account's token.
dofile("pace.lua")
local tokens = {}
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

function request()
  counter = counter + 1
  local token = tokens[(counter % #tokens) + 1]
  return wrk.format("GET", "/api/app/clicker",
    { ["Authorization"] = "Bearer " .. token, ["Content-Type"] = "application/json" })
end
