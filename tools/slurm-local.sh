#!/usr/bin/env bash
# A one-machine Slurm cluster for trying `vexmark farm` and for its tests:
# munge, a controller and one node daemon, all on this machine, run as root.
#
#   tools/slurm-local.sh start   start them (nothing happens when they run)
#   tools/slurm-local.sh stop    end the daemons it started, by their pid files
#   tools/slurm-local.sh status  0 when the node answers, 1 otherwise
#
# Everything lives in one folder of its own, /tmp/vexmark-slurm (or
# $VEXMARK_SLURM_DIR): the configuration, munge's key and socket, state,
# pid files and logs. Slurm's commands find the configuration through
# SLURM_CONF, which `start` writes to tools/slurm-local.env:
#   source tools/slurm-local.env
# Made for containers without systemd: no cgroups (proctrack/linuxproc,
# task/none), no accounting, and a scheduler that starts jobs at once.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
dir="${VEXMARK_SLURM_DIR:-/tmp/vexmark-slurm}"
env_file="$here/slurm-local.env"
conf="$dir/slurm.conf"
node="$(hostname -s)"
# Ports apart from Slurm's usual 6817/6818, so that a real installation on
# the machine is left alone.
ctld_port="${VEXMARK_SLURM_PORT:-16817}"
slurmd_port=$((ctld_port + 1))
# Seconds to wait for the node to come up.
wait_seconds="${VEXMARK_SLURM_WAIT:-30}"

die() {
  echo "slurm-local: $*" >&2
  exit 1
}

# The pid in file $1 when that process is alive.
alive() {
  [ -s "$1" ] && kill -0 "$(cat "$1")" 2>/dev/null
}

node_idle() {
  SLURM_CONF="$conf" sinfo -h -n "$node" -o '%t' 2>/dev/null | grep -Eq '^(idle|mix|alloc)'
}

write_config() {
  local cpus
  cpus="$(nproc)"
  mkdir -p "$dir/ctld" "$dir/spool" "$dir/munge"
  chmod 700 "$dir/munge"
  if [ ! -s "$dir/munge/munge.key" ]; then
    dd if=/dev/urandom of="$dir/munge/munge.key" bs=1024 count=1 status=none
  fi
  chmod 600 "$dir/munge/munge.key"
  cat >"$conf" <<EOF
# Written by tools/slurm-local.sh: a one-machine cluster.
ClusterName=vexmark-local
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$dir/munge/munge.socket
CredType=cred/munge
StateSaveLocation=$dir/ctld
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/slurmctld.log
SlurmdLogFile=$dir/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
MpiDefault=none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
SchedulerType=sched/builtin
SchedulerParameters=sched_min_interval=0,sched_interval=1
ReturnToService=2
SlurmdTimeout=30
InactiveLimit=0
KillWait=5
MinJobAge=300
NodeName=$node NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=local Nodes=$node Default=YES MaxTime=INFINITE State=UP
EOF
  echo "export SLURM_CONF=$conf" >"$env_file"
}

start() {
  [ "$(id -u)" -eq 0 ] || die "run as root (the daemons run as root here)"
  for command in munged slurmctld slurmd sinfo; do
    command -v "$command" >/dev/null ||
      die "$command is missing: install slurm-wlm and munge (bash tools/setup.sh)"
  done
  if alive "$dir/munged.pid" && alive "$dir/slurmctld.pid" && alive "$dir/slurmd.pid" &&
    node_idle; then
    echo "export SLURM_CONF=$conf" >"$env_file"
    echo "slurm-local: running (source $env_file)"
    return 0
  fi
  write_config
  if ! alive "$dir/munged.pid"; then
    munged --force --key-file="$dir/munge/munge.key" --socket="$dir/munge/munge.socket" \
      --pid-file="$dir/munged.pid" --log-file="$dir/munged.log" \
      --seed-file="$dir/munge/munged.seed" ||
      die "munged did not start (see $dir/munged.log)"
  fi
  if ! alive "$dir/slurmctld.pid"; then
    SLURM_CONF="$conf" slurmctld -f "$conf" || die "slurmctld did not start (see $dir/slurmctld.log)"
  fi
  if ! alive "$dir/slurmd.pid"; then
    SLURM_CONF="$conf" slurmd -f "$conf" -N "$node" ||
      die "slurmd did not start (see $dir/slurmd.log)"
  fi
  local waited=0
  until node_idle; do
    if [ "$waited" -ge "$wait_seconds" ]; then
      die "the node did not come up within ${wait_seconds}s (sinfo: $(SLURM_CONF="$conf" sinfo -h -o '%t %E' 2>&1 | head -1); logs in $dir)"
    fi
    # A node marked down from an earlier run is taken back into service.
    SLURM_CONF="$conf" scontrol update nodename="$node" state=resume >/dev/null 2>&1 || true
    sleep 1
    waited=$((waited + 1))
  done
  echo "slurm-local: running (source $env_file)"
}

# Ends one daemon by its pid file and waits for it to go.
stop_daemon() {
  local pid_file="$dir/$1.pid"
  alive "$pid_file" || { rm -f "$pid_file"; return 0; }
  local pid
  pid="$(cat "$pid_file")"
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null || true
  rm -f "$pid_file"
}

stop() {
  stop_daemon slurmd
  stop_daemon slurmctld
  stop_daemon munged
  rm -f "$env_file"
  echo "slurm-local: stopped"
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  status) node_idle ;;
  *)
    echo "usage: $0 start|stop|status" >&2
    exit 2
    ;;
esac
