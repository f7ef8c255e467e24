# The manual checklist's questions that a runner can answer, each asked of Windows and of printsim:
# every answer is kept as a row; where Windows' answer is documented it is asserted; where printsim
# takes the same command, an outcome that differs from printsim's fails its row, for printsim has
# to behave as Windows does. With -Answers the Windows side is read from a file of recorded answers
# instead of asked (how this script's decisions are tested off Windows). Exits 1 when a row failed.
#
#   checklist.ps1 -Logs DIR -Package DIR -PrintSimBin DIR -StubModules DIR [-Answers FILE] [-Scratch DIR]
param(
    [Parameter(Mandatory)] [string] $Logs,
    # The driver folder of mx_driver.zip, unpacked: its INF at the top.
    [Parameter(Mandatory)] [string] $Package,
    # printsim's copies (rundll32.exe, pnputil.exe, printsim) and the stub module's folder.
    [Parameter(Mandatory)] [string] $PrintSimBin,
    [Parameter(Mandatory)] [string] $StubModules,
    [string] $Answers = '',
    [string] $Scratch = (Join-Path ([IO.Path]::GetTempPath()) "qel-checklist-$PID")
)
. (Join-Path $PSScriptRoot 'rows.ps1')
$step = 'checklist'
$Package, $PrintSimBin, $StubModules = @($Package, $PrintSimBin, $StubModules | ForEach-Object { (Resolve-Path -LiteralPath $_).ProviderPath })
$null = New-Item -ItemType Directory -Force -Path $Logs, $Scratch
$recorded = if ($Answers) { Get-Content -LiteralPath $Answers -Raw -Encoding utf8 | ConvertFrom-Json } else { $null }
$system32 = if ($env:SystemRoot) { Join-Path $env:SystemRoot 'System32' } else { '' }
$printsim = @(Get-ChildItem -LiteralPath $PrintSimBin -File | Where-Object { $_.Name -in 'printsim', 'printsim.exe' })[0].FullName
$printsimState = Join-Path $Scratch 'printsim'
$null = New-Item -ItemType Directory -Force -Path $printsimState
$null = & $printsim init $printsimState
# By extension: a filter would also match the short names of the folder's .inf_loc files.
$inf = @(Get-ChildItem -LiteralPath $Package -File | Where-Object { $_.Extension -eq '.inf' })[0]
$missing = 'no such printer'

# A copy of the package's folder at To (created), returning its INF's path.
function Copy-Package([string] $To) {
    $null = New-Item -ItemType Directory -Force -Path $To
    Copy-Item -Path (Join-Path $Package '*') -Destination $To -Recurse -Force
    Join-Path $To $inf.Name
}

function Invoke-PrintSimTool([string] $Tool, [string[]] $Arguments, [int] $TimeoutSeconds = 60) {
    $before = $env:PRINTSIM_DIR
    $env:PRINTSIM_DIR = $printsimState
    try { Invoke-Tool -Command @(Join-Path $PrintSimBin $Tool) -Arguments $Arguments -TimeoutSeconds $TimeoutSeconds }
    finally { $env:PRINTSIM_DIR = $before }
}

# A PowerShell script as printsim answers it: run in a runspace of its own that has the stub module
# loaded, so that this session's commands stay the machine's.
function Invoke-PrintSimScript([string] $Script) {
    $saved = @{ PRINTSIM_DIR = $env:PRINTSIM_DIR; PRINTSIM_PROGRAM = $env:PRINTSIM_PROGRAM }
    $env:PRINTSIM_DIR = $printsimState
    $env:PRINTSIM_PROGRAM = $printsim
    $shell = [powershell]::Create()
    try {
        $null = $shell.AddCommand('Import-Module').AddParameter('Name', (Join-Path $StubModules 'PrintSimStubs')).AddStatement().AddScript($Script)
        $out = @($shell.Invoke() | ForEach-Object { "$_" }) -join "`n"
        $err = @($shell.Streams.Error | ForEach-Object { "$_" }) -join "`n"
        [pscustomobject]@{ Code = $(if ($shell.HadErrors) { 1 } else { 0 }); Out = $out; Err = $err }
    } finally {
        $shell.Dispose()
        foreach ($k in $saved.Keys) { if ($null -eq $saved[$k]) { Remove-Item -Path "env:$k" -ErrorAction SilentlyContinue } else { Set-Item -Path "env:$k" -Value $saved[$k] } }
    }
}

function Get-PrintUIOutcome($Answer) {
    if ($null -eq $Answer.Code) { return 'no exit within the time limit (a window stayed open)' }
    "exit $($Answer.Code), $(if ("$($Answer.Out)$($Answer.Err)".Trim()) { 'text written' } else { 'nothing written' })"
}

# pnputil's success codes: 0, and the package staged with a restart wanted (259 none to install).
function Get-StagingOutcome($Answer) {
    if ($Answer.Code -in 0, 259, 1641, 3010) { 'staged' } else { 'refused' }
}

$policyScript = "`$policy = Get-ItemProperty -Path 'HKLM:\SOFTWARE\Policies\Microsoft\Windows NT\Printers\WPP' -ErrorAction SilentlyContinue`n" +
                "if (`$null -eq `$policy) { 'absent' } else { 'WindowsProtectedPrintGroupPolicyState=' + `$policy.WindowsProtectedPrintGroupPolicyState }"
$longFolder = Join-Path $Scratch ((1..4 | ForEach-Object { 'L' * 60 }) -join [IO.Path]::DirectorySeparatorChar)
$longInf = Join-Path $longFolder $inf.Name

$questions = @(
    @{ Id = 'printui-y-missing'; Question = "PrintUI /q /y for '$missing' (the installer's form)"
       Windows = { Invoke-Tool -Command @("$system32\rundll32.exe") -Arguments @('printui.dll,PrintUIEntry', '/q', '/y', '/n', $missing) -TimeoutSeconds 30 }
       PrintSim = { Invoke-PrintSimTool 'rundll32.exe' @('printui.dll,PrintUIEntry', '/q', '/y', '/n', $missing) }
       Outcome = ${function:Get-PrintUIOutcome}; Documented = 'exit 0, nothing written' }
    # The next two are vectors the installer never sends; printsim refuses them as a test tool does.
    @{ Id = 'printui-y-missing-q-last'; Question = "PrintUI /y for '$missing' with /q last"
       Windows = { Invoke-Tool -Command @("$system32\rundll32.exe") -Arguments @('printui.dll,PrintUIEntry', '/y', '/n', $missing, '/q') -TimeoutSeconds 30 }
       Outcome = ${function:Get-PrintUIOutcome}; Documented = 'exit 0, nothing written' }
    @{ Id = 'printui-y-missing-no-q'; Question = "PrintUI /y for '$missing' without /q (30 s limit)"
       Windows = { Invoke-Tool -Command @("$system32\rundll32.exe") -Arguments @('printui.dll,PrintUIEntry', '/y', '/n', $missing) -TimeoutSeconds 30 }
       Outcome = ${function:Get-PrintUIOutcome}; Documented = 'no exit within the time limit (a window stayed open)' }
    @{ Id = 'pnputil-catalog-mismatch'; Question = 'pnputil /add-driver of the package with its INF changed after signing'
       Windows = { $changed = Copy-Package (Join-Path $Scratch 'catalog'); Add-InfLine $changed
                   Invoke-Tool -Command @("$system32\pnputil.exe") -Arguments @('/add-driver', $changed, '/install') }
       PrintSim = { $changed = Copy-Package (Join-Path $Scratch 'catalog-printsim'); Add-InfLine $changed
                    Invoke-PrintSimTool 'pnputil.exe' @('/add-driver', $changed, '/install') }
       Outcome = ${function:Get-StagingOutcome}; Documented = 'refused' }
    @{ Id = 'pnputil-long-inf-path'; Question = "pnputil /add-driver of an INF at a path of $($longInf.Length) characters (usual form)"
       Windows = { $null = Copy-Package $longFolder; Invoke-Tool -Command @("$system32\pnputil.exe") -Arguments @('/add-driver', $longInf, '/install') }
       PrintSim = { $null = Copy-Package $longFolder; Invoke-PrintSimTool 'pnputil.exe' @('/add-driver', $longInf, '/install') }
       Outcome = ${function:Get-StagingOutcome} }
    @{ Id = 'restart-spooler-dependants'; Question = 'Restart-Service Spooler -Force: the dependent services'
       Windows = { Restart-SpoolerAnswer }
       # printsim's spooler has no dependent services: a restart leaves nothing else stopped.
       PrintSim = { [pscustomobject]@{ Code = 0; Out = ''; Err = '' } }
       Outcome = { param($Answer) $left = @("$($Answer.Out)" -split "`r?`n" | Where-Object { $_ -match '^(\S+) Running -> (?!Running)' } |
                                           ForEach-Object { $Matches[1] })
                   if ($left) { "left stopped: $($left -join ', ')" } else { 'none left stopped' } } }
    @{ Id = 'protected-print-policy'; Question = "the protected print policy value (the installer's readiness query)"
       Windows = { $out = & ([scriptblock]::Create($policyScript)); [pscustomobject]@{ Code = 0; Out = "$out"; Err = '' } }
       PrintSim = { Invoke-PrintSimScript $policyScript }
       Outcome = { param($Answer) if ("$($Answer.Out)".Trim() -match '^(absent|WindowsProtectedPrintGroupPolicyState=0?)$') { 'off' } else { 'on' } }
       Documented = 'off' }
)

# A comment line at the INF's end, in the INF's own encoding: its hash no longer matches a catalog.
function Add-InfLine([string] $Path) {
    $bytes = [IO.File]::ReadAllBytes($Path)
    $unicode = $bytes.Length -ge 2 -and $bytes[0] -eq 0xFF -and $bytes[1] -eq 0xFE
    $extra = if ($unicode) { [Text.Encoding]::Unicode.GetBytes("`r`n; changed after signing`r`n") } else { [Text.Encoding]::ASCII.GetBytes("`r`n; changed after signing`r`n") }
    [IO.File]::WriteAllBytes($Path, $bytes + $extra)
}

# Each dependent service's status before and after, one line each: "Name Before -> After".
function Restart-SpoolerAnswer {
    $dependants = @((Get-Service -Name Spooler).DependentServices)
    $before = @{}
    foreach ($d in $dependants) { $before[$d.Name] = "$($d.Status)" }
    Restart-Service -Name Spooler -Force
    Start-Sleep -Seconds 5
    $lines = foreach ($d in $dependants) { "$($d.Name) $($before[$d.Name]) -> $((Get-Service -Name $d.Name).Status)" }
    [pscustomobject]@{ Code = 0; Out = ($lines -join "`n"); Err = $(if (-not $dependants) { 'no dependent services' } else { '' }) }
}

# A question that cannot be asked (a copy that fails, a tool that is missing) fails its row, and the
# others are still asked.
function Get-Answer([scriptblock] $Ask) {
    try { & $Ask } catch { [pscustomobject]@{ Code = -1; Out = ''; Err = "could not be asked: $_" } }
}

foreach ($q in $questions) {
    $windows = if ($recorded) { $recorded.PSObject.Properties[$q.Id] | ForEach-Object { $_.Value } } else { Get-Answer $q.Windows }
    if ($null -eq $windows) {
        Add-Row -Logs $Logs -Step $step -Name $q.Id -Expected 'an answer' -Actual 'none recorded' -Verdict fail
        continue
    }
    $outcome = & $q.Outcome $windows
    Add-Row -Logs $Logs -Step $step -Name "$($q.Id): Windows" -Actual (Format-Answer $windows) -Verdict recorded -Note $q.Question
    if ($q.ContainsKey('Documented')) {
        Test-Row -Logs $Logs -Step $step -Name "$($q.Id): as documented" -Expected $q.Documented -Actual $outcome
    }
    if ($q.ContainsKey('PrintSim')) {
        $simulated = Get-Answer $q.PrintSim
        Add-Row -Logs $Logs -Step $step -Name "$($q.Id): printsim" -Actual (Format-Answer $simulated) -Verdict recorded
        Test-Row -Logs $Logs -Step $step -Name "$($q.Id): printsim answers as Windows" -Expected $outcome -Actual (& $q.Outcome $simulated)
    }
}
Remove-Item -LiteralPath $Scratch -Recurse -Force -ErrorAction SilentlyContinue
exit $(if ((Get-FailedRowCount $Logs $step) -eq 0) { 0 } else { 1 })
