-- wrk script: score posts, each thread walking its own share of the benchmark's
-- accounts so that no account goes past its six posts a minute.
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
  local body = '{"total":' .. (counter * 10) .. ',"seenReset":0}'
  return wrk.format("POST", "/api/app/clicker",
    { ["Authorization"] = "Bearer " .. token, ["Content-Type"] = "application/json" }, body)
end
